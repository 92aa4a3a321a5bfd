// Edits made on the panel reach the host: clicks through the plug-in's test
// entry and VSTGUI's own mouse events, turned into gestures and values that
// leave through process and through the parameter flush.
#include "GuiTestSupport.h"

#include "FootswitchView.h"
#include "RotaryKnob.h"
#include "ToggleView.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

TEST(EditorClicks, FootswitchPressAndReleaseReachTheHostThroughProcess) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    h.process(); // the program is applied; nothing queued yet
    const int flushes = h.host.flushRequests;
    h.plugin->guiClickForTesting(kFootswitchX, kFootswitchY);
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
    h.plugin->guiClickForTesting(kFootswitchX, kFootswitchY);
    EXPECT_EQ(h.flush(), (Events{gestureBegin(204), valueEvent(204, 1.0), valueEvent(204, 0.0), gestureEnd(204)}));
    EXPECT_TRUE(h.flush().empty());
}

TEST(EditorClicks, EachThirdOfTheModeToggle) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    ToggleView* toggle = h.editor().toggles.at(0).view;
    struct Case {
        double y;
        int position;
        double mode;
    };
    for (const Case& c : {Case{kToggleUpY, 0, 2.0}, Case{kToggleMiddleY, 1, 0.0}, Case{kToggleDownY, 2, 1.0}}) {
        h.plugin->guiClickForTesting(kToggleX, c.y);
        EXPECT_EQ(toggle->position(), c.position) << c.y;
        EXPECT_EQ(h.plugin->paramValue(kParamMode), c.mode) << c.y;
        EXPECT_EQ(h.process(), (Events{gestureBegin(402), valueEvent(402, c.mode), gestureEnd(402)})) << c.y;
    }
    // A click on the position shown sends nothing.
    h.plugin->guiClickForTesting(kToggleX, kToggleDownY);
    EXPECT_TRUE(h.process().empty());
    // The running program follows the mode (ECHO, mode 1).
    EXPECT_EQ(h.plugin->activeSlot(), h.plugin->programSelector().banks()[0].modes[1]);
}

TEST(EditorClicks, KnobDragThroughVstguiMouseEvents) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    VSTGUI::CControl* knob = h.control(kParamPot0);
    ASSERT_NE(knob, nullptr);
    const double before = h.plugin->paramValue(kParamPot0);

    h.mouseDown(92, 95);
    EXPECT_EQ(h.editor().editedControl, knob);
    for (int step = 1; step <= 5; ++step) h.mouseMove(92, 95 - 10 * step); // upwards: higher
    // The refresh leaves the knob being dragged alone, even when the host
    // moves its parameter meanwhile.
    const float dragged = knob->getValueNormalized();
    h.setParam(kParamPot0, 0.05);
    h.editor().onTimer();
    EXPECT_EQ(knob->getValueNormalized(), dragged);
    h.setParam(kParamPot0, dragged);
    h.mouseUp(92, 45);
    EXPECT_EQ(h.editor().editedControl, nullptr);

    const double after = h.plugin->paramValue(kParamPot0);
    EXPECT_GT(after, before) << "POT0 turned up";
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

    // Once the drag has ended the refresh follows the parameter again.
    h.setParam(kParamPot0, 0.2);
    h.editor().onTimer();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.2f);
}

TEST(EditorClicks, ListenerCallsByControl) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    PanelEditor& e = h.editor();
    // A knob set to 0.3: the value goes out, nothing is pressed.
    VSTGUI::CControl* knob = h.control(kParamPot0 + 2);
    knob->setValueNormalized(0.3f);
    e.valueChanged(knob);
    EXPECT_DOUBLE_EQ(h.plugin->paramValue(kParamPot0 + 2), double(0.3f));
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 0u);
    // A footswitch at 1 presses its switch; at 0 it does not.
    VSTGUI::CControl* footswitch = h.control(kParamSw0 + 4);
    footswitch->setValueNormalized(0.f);
    e.valueChanged(footswitch);
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 0u);
    footswitch->setValueNormalized(1.f);
    e.valueChanged(footswitch);
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 1u << 4);
    // Gestures carry the control's tag, and end clears the edited control
    // only when it is the one being edited.
    e.controlBeginEdit(knob);
    e.controlEndEdit(footswitch);
    EXPECT_EQ(e.editedControl, knob);
    e.controlEndEdit(knob);
    EXPECT_EQ(e.editedControl, nullptr);
    EXPECT_EQ(h.process(), (Events{valueEvent(102, double(0.3f)), valueEvent(204, 0.0), valueEvent(204, 1.0),
                                   gestureBegin(102), gestureEnd(204), gestureEnd(102)}));
}

TEST(EditorClicks, TheTapFootswitchPressesTap) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"bare", fxtest::userOutputHex(), ""}}); // the first layout: TAP at (72, 626)
    ASSERT_TRUE(h.open());
    h.plugin->guiClickForTesting(72, 626);
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 1u << 5);
    EXPECT_EQ(h.process(), (Events{gestureBegin(301), valueEvent(301, 1.0), valueEvent(301, 0.0), gestureEnd(301)}));
}

TEST(EditorClicks, RightClicksAndClicksBesideTheControlsSendNothing) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    h.plugin->guiClickForTesting(20, 400); // bare panel
    VSTGUI::MouseDownEvent right(VSTGUI::CPoint(kFootswitchX, kFootswitchY), VSTGUI::MouseButton::Right);
    h.editor().frame->dispatchEvent(right);
    EXPECT_TRUE(h.process().empty());
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 0u);
}

} // namespace
