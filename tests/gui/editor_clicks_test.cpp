// Edits made on the plug-in's panel reach the plug-in and the host: the
// editor's panel edits and presses stored in the plug-in, and the gestures
// and values leaving through process and through the parameter flush. (What
// each control sends, on a fake of the plug-in: panel_edits_test.cpp.)
#include "GuiTestSupport.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

TEST(EditorClicks, FootswitchPressAndReleaseReachTheHostThroughProcess) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    h.process(); // the program is applied; nothing queued yet
    const int flushes = h.host.flushRequests;
    h.editor().clickAt(kFootswitchX, kFootswitchY);
    EXPECT_EQ(h.host.flushRequests - flushes, 4) << "one flush request per record";
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 1u << 4) << "a panel press of SW4";
    EXPECT_EQ(h.plugin->paramValue(kParamSw0 + 4), 0.0) << "released again";

    EXPECT_EQ(h.process(256), (Events{gestureBegin(204), valueEvent(204, 1.0), valueEvent(204, 0.0), gestureEnd(204)}));
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 0u);
    EXPECT_EQ(h.plugin->switchPulses().panelPressLeft(4), 1200 - 256) << "the pin is held 25 ms at 48 kHz";
    EXPECT_TRUE(h.process().empty());
}

TEST(EditorClicks, EditsLeaveThroughTheParameterFlushToo) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    h.editor().clickAt(kFootswitchX, kFootswitchY);
    EXPECT_EQ(h.flush(), (Events{gestureBegin(204), valueEvent(204, 1.0), valueEvent(204, 0.0), gestureEnd(204)}));
    EXPECT_TRUE(h.flush().empty());
}

TEST(EditorClicks, EachThirdOfTheModeToggle) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    struct Case {
        double y;
        double mode;
    };
    for (const Case& c : {Case{kToggleUpY, 2.0}, Case{kToggleMiddleY, 0.0}, Case{kToggleDownY, 1.0}}) {
        h.editor().clickAt(kToggleX, c.y);
        EXPECT_EQ(h.plugin->paramValue(kParamMode), c.mode) << c.y;
        EXPECT_EQ(h.process(), (Events{gestureBegin(402), valueEvent(402, c.mode), gestureEnd(402)})) << c.y;
    }
    // The running program follows the mode (ECHO, mode 1).
    EXPECT_EQ(h.plugin->activeSlot(), h.plugin->programSelector().banks()[0].modes[1]);
}

TEST(EditorClicks, KnobDragThroughVstguiMouseEvents) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    const double before = h.plugin->paramValue(kParamPot0);

    h.editor().pressAt(92, 95);
    for (int step = 1; step <= 5; ++step) h.editor().dragTo(92, 95 - 10 * step); // upwards: higher
    h.editor().releaseAt(92, 45);

    // 50 points up of the knob's 200-point range: a quarter turn more.
    const double after = h.plugin->paramValue(kParamPot0);
    EXPECT_NEAR(after, before + 0.25, 1e-6) << "POT0 turned up";
    const Events events = h.process();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), gestureBegin(100));
    EXPECT_EQ(events.back(), gestureEnd(100));
    double last = before;
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ(events[i].id, 100u);
        EXPECT_GE(events[i].value, last) << "values rise with the drag";
        last = events[i].value;
    }
    EXPECT_EQ(last, after);
}

} // namespace
