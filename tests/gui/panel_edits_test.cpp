// What the user's edits on the panel send to the plug-in, on a fake of it:
// a knob's drag as one gesture, a footswitch's press with its switch's
// trigger, and each toggle's positions as the values of its parameters.
#include "PanelHarness.h"

#include "FootswitchView.h"
#include "ParamIds.h"
#include "RotaryKnob.h"

#include <string>
#include <vector>

namespace {

using namespace fxcoreplug;
using namespace fxtest;

const std::string kSolvey = "PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT2 MIX\n";

TEST(EditorEdits, AKnobDragIsOneGestureOfRisingValues) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(kSolvey);
    h.plugin.values[kParamPot0] = 0.5;
    ASSERT_TRUE(h.open());

    h.editor.pressAt(92, 95);
    // From the press on, the refresh leaves the knob being dragged alone,
    // whatever its value says.
    h.plugin.values[kParamPot0] = 0.9;
    h.editor.onTimer();
    EXPECT_FLOAT_EQ(h.control(kParamPot0).value, 0.5f);
    h.plugin.values[kParamPot0] = 0.5;
    for (int step = 1; step <= 5; ++step) h.editor.dragTo(92, 95 - 10 * step); // upwards: higher
    const float dragged = h.control(kParamPot0).value;
    // A knob's whole range is 200 points of vertical drag: 50 points up from
    // 0.5 is 0.75, shown by turn frame round(0.75 x 127) = 95 of 128.
    EXPECT_FLOAT_EQ(dragged, 0.75f);
    EXPECT_EQ(h.control(kParamPot0).frame, 95);
    EXPECT_EQ(h.control(kParamPot0).frameCount, 128);
    h.plugin.values[kParamPot0] = 0.05;
    h.editor.onTimer();
    EXPECT_EQ(h.control(kParamPot0).value, dragged);
    h.plugin.values[kParamPot0] = dragged;
    h.editor.releaseAt(92, 45);

    const PanelCalls calls = h.plugin.takeCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), beginCall(kParamPot0));
    EXPECT_EQ(calls.back(), endCall(kParamPot0));
    // One value per 10-point step: 0.05 of the range each.
    ASSERT_EQ(calls.size(), 7u);
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, PanelCall::Kind::Set) << calls[i];
        EXPECT_EQ(calls[i].id, kParamPot0);
        EXPECT_NEAR(calls[i].value, 0.5 + 0.05 * double(i), 1e-6) << "values rise with the drag";
    }

    // Once the drag has ended the refresh follows the value again.
    h.plugin.values[kParamPot0] = 0.2;
    h.editor.onTimer();
    EXPECT_FLOAT_EQ(h.control(kParamPot0).value, 0.2f);
}

TEST(EditorEdits, AFootswitchPressTriggersItsSwitch) {
    FXTEST_REQUIRE_DISPLAY();
    struct Case {
        const char* panel;
        double x, y;
        uint32_t id;
        int switchIndex;
    };
    const Case cases[] = {{"solvey-tavrin-classic", kFootswitchX, kFootswitchY, kParamSw0 + 4, 4},
                          {"larkspin", 72, 626, kParamTap, kTapSwitch},
                          {"larkspin", 324, 626, kParamSw0 + 4, 4}};
    for (const Case& c : cases) {
        PanelHarness h(std::string("PANEL ") + c.panel);
        ASSERT_TRUE(h.open());
        EXPECT_EQ(h.click(c.x, c.y), (PanelCalls{beginCall(c.id), setCall(c.id, 1.0), triggerCall(c.switchIndex),
                                                 setCall(c.id, 0.0), endCall(c.id)}))
            << c.panel << " " << c.x;
    }
}

TEST(EditorEdits, ClicksBesideTheControlsAndRightClicksSendNothing) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(kSolvey + "POT4 mode Mode");
    ASSERT_TRUE(h.open());
    EXPECT_TRUE(h.click(20, 400).empty()) << "bare panel";
    h.editor.clickAt(kFootswitchX, kFootswitchY, PanelEditor::Button::Right);
    h.editor.clickAt(kToggleX, kToggleUpY, PanelEditor::Button::Right);
    EXPECT_TRUE(h.plugin.calls.empty());
    EXPECT_EQ(h.leverPosition(), 1) << "the lever stays where it was";
}

// What each click on the mode toggle does, in order, for a bank of `modes`
// modes: the mode it sends (-1 for a click on the position shown, which sends
// nothing) and where it leaves the lever; then where the next refresh puts
// the lever.
struct ModeClick {
    double y;
    int mode;
    int position;
};
struct ModeClicks {
    int modes;
    std::vector<ModeClick> clicks;
    int positionAfterRefresh;
};

TEST(EditorEdits, TheModeToggleSendsTheModeOfEachPosition) {
    FXTEST_REQUIRE_DISPLAY();
    const ModeClicks cases[] = {
        // Three positions: up mode 2, middle mode 0, down mode 1.
        {3,
         {{kToggleUpY, 2, 0}, {kToggleMiddleY, 0, 1}, {kToggleDownY, 1, 2}, {kToggleDownY, -1, 2}, {kToggleUpY, 2, 0}},
         0},
        // Two: the lever without its top position, up mode 0, down mode 1.
        {2, {{kToggleBottomHalfY, 1, 1}, {kToggleTopHalfY, 0, 0}, {kToggleTopHalfY, -1, 0}}, 0},
        // A bank of one mode: down sends mode 0 too, never a mode it lacks,
        // and the refresh puts the lever back to the one mode there is.
        {1, {{kToggleBottomHalfY, 0, 1}}, 0},
    };
    for (const ModeClicks& c : cases) {
        PanelHarness h(kSolvey + "POT4 mode Mode");
        h.plugin.modeCount = c.modes;
        ASSERT_TRUE(h.open());
        for (const ModeClick& click : c.clicks) {
            const PanelCalls expected =
                click.mode < 0
                    ? PanelCalls{}
                    : PanelCalls{beginCall(kParamMode), setValueCall(kParamMode, click.mode), endCall(kParamMode)};
            EXPECT_EQ(h.click(kToggleX, click.y), expected) << c.modes << " modes, y " << click.y;
            EXPECT_EQ(h.leverPosition(), click.position) << c.modes << " modes, y " << click.y;
        }
        h.editor.onTimer();
        EXPECT_EQ(h.leverPosition(), c.positionAfterRefresh) << c.modes << " modes";
    }
}

TEST(EditorEdits, APotToggleSendsItsPositionsValueToThePot) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(kSolvey + "POT4 pot-toggle RANGE");
    ASSERT_TRUE(h.open());
    const uint32_t pot = kParamPot0 + 4;
    for (const auto& [y, value] :
         {std::pair{kToggleUpY, 0.5}, std::pair{kToggleMiddleY, 1.0}, std::pair{kToggleDownY, 0.0}}) {
        EXPECT_EQ(h.click(kToggleX, y), (PanelCalls{beginCall(pot), setValueCall(pot, value), endCall(pot)})) << y;
    }
}

TEST(EditorEdits, ASwitchToggleHoldsBothOfItsSwitchesWithoutPressingThem) {
    FXTEST_REQUIRE_DISPLAY();
    const uint32_t place = kParamPot0 + 4, sw1 = kParamSw0 + 1, sw3 = kParamSw0 + 3;
    PanelHarness h(kSolvey + "POT4 sw-toggle sw1 sw3 BOOST");
    ASSERT_TRUE(h.open());
    // The gesture carries the place's id; the values go to the two switches.
    EXPECT_EQ(h.click(kToggleX, kToggleDownY),
              (PanelCalls{beginCall(place), setValueCall(sw1, 0.0), setValueCall(sw3, 1.0), endCall(place)}));
    EXPECT_EQ(h.click(kToggleX, kToggleUpY),
              (PanelCalls{beginCall(place), setValueCall(sw1, 1.0), setValueCall(sw3, 0.0), endCall(place)}));
    EXPECT_EQ(h.click(kToggleX, kToggleMiddleY),
              (PanelCalls{beginCall(place), setValueCall(sw1, 0.0), setValueCall(sw3, 0.0), endCall(place)}));

    PanelHarness bare(kSolvey + "POT4 sw-toggle");
    ASSERT_TRUE(bare.open());
    EXPECT_EQ(bare.click(kToggleX, kToggleUpY), (PanelCalls{beginCall(place), endCall(place)})) << "no switches";
}

// The listener calls as VSTGUI's controls make them, from controls made here
// with the tags of the panel's own: the editor goes by the tag.
TEST(EditorEdits, ListenerCallsByControl) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("PANEL larkspin\nPOT2 MIX");
    ASSERT_TRUE(h.open());
    PanelEditor& e = h.editor;
    const VSTGUI::CRect area(0, 0, 40, 40);
    const auto knob = VSTGUI::makeOwned<RotaryKnob>(area, nullptr, int32_t(kParamPot0 + 2), FrameList{});
    const auto footswitch = VSTGUI::makeOwned<FootswitchView>(area, nullptr, int32_t(kParamSw0 + 4), nullptr, true);
    const auto tap = VSTGUI::makeOwned<FootswitchView>(area, nullptr, int32_t(kParamTap), nullptr, true);
    // A knob's value goes out alone; a footswitch's presses its switch from
    // half way up.
    struct Case {
        VSTGUI::CControl* control;
        float value;
        PanelCalls calls;
    };
    const Case cases[] = {
        {knob, 0.3f, {setCall(102, double(0.3f))}},
        {knob, 1.f, {setCall(102, 1.0)}},
        {footswitch, 0.f, {setCall(204, 0.0)}},
        {footswitch, 0.49f, {setCall(204, double(0.49f))}},
        {footswitch, 0.5f, {setCall(204, 0.5), triggerCall(4)}},
        {tap, 1.f, {setCall(301, 1.0), triggerCall(kTapSwitch)}},
    };
    for (const Case& c : cases) {
        c.control->setValueNormalized(c.value);
        e.valueChanged(c.control);
        EXPECT_EQ(h.plugin.takeCalls(), c.calls) << c.control->getTag() << " at " << c.value;
    }
    // Gestures carry the control's tag; an end clears the edited control
    // only when it is the one being edited: until then the refresh leaves
    // the panel's MIX knob alone.
    h.plugin.values[kParamPot0 + 2] = 0.25;
    e.onTimer();
    e.controlBeginEdit(knob);
    h.plugin.values[kParamPot0 + 2] = 0.75;
    e.onTimer();
    EXPECT_FLOAT_EQ(h.control(kParamPot0 + 2).value, 0.25f) << "being edited";
    e.controlEndEdit(footswitch);
    e.onTimer();
    EXPECT_FLOAT_EQ(h.control(kParamPot0 + 2).value, 0.25f) << "still being edited";
    e.controlEndEdit(knob);
    e.onTimer();
    EXPECT_FLOAT_EQ(h.control(kParamPot0 + 2).value, 0.75f) << "no longer edited";
    EXPECT_EQ(h.plugin.takeCalls(), (PanelCalls{beginCall(102), endCall(204), endCall(102)}));
}

} // namespace
