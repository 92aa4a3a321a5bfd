// The 33 ms refresh (ticked here by hand) and the toggles: which lever
// position shows which values, what a click on each position sends, the
// LEDs from the user outputs, and a program change while the editor is open.
#include "GuiTestSupport.h"

#include "LedView.h"
#include "ToggleView.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

std::string namesWithPlace4(const std::string& place4) {
    return "PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT4 " + place4 + "\n";
}

TEST(EditorRefresh, TheModeToggleShowsTheMode) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    ToggleView* toggle = h.editor().toggles.at(0).view;
    struct Case {
        double mode;
        int position;
    };
    // Mode 5 is no mode of the table: the lever stays where it is.
    for (const Case& c : {Case{1, 2}, Case{2, 0}, Case{0, 1}, Case{1, 2}, Case{5, 2}, Case{2.4, 0}}) {
        h.setParam(kParamMode, c.mode);
        h.editor().onTimer();
        EXPECT_EQ(toggle->position(), c.position) << c.mode;
    }
    EXPECT_TRUE(h.process().empty()) << "the refresh sends nothing";
}

TEST(EditorRefresh, APotToggleShowsTheNearestOfItsThreeValues) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"toggled", fxtest::userOutputHex(), namesWithPlace4("pot-toggle RANGE")}});
    ASSERT_TRUE(h.open());
    ASSERT_EQ(h.editor().toggles.size(), 1u);
    const PanelEditor::ToggleBinding binding = h.editor().toggles[0];
    EXPECT_EQ(binding.kind, 3);
    EXPECT_EQ(binding.view->getTag(), 104) << "the place's own id";
    // Ties go to the upper position.
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.0, 1}, {0.0, 2}, {0.2, 2}, {0.25, 0}, {0.75, 0}, {0.76, 1}};
    for (const auto& [value, position] : cases) {
        h.setParam(kParamPot0 + 4, value);
        h.editor().onTimer();
        EXPECT_EQ(binding.view->position(), position) << value;
    }
    // A click sends the position's value to the pot; the gestures carry the place id.
    h.setParam(kParamPot0 + 4, 0.1);
    h.editor().onTimer(); // down
    for (const auto& [y, value] :
         {std::pair{kToggleUpY, 0.5}, std::pair{kToggleMiddleY, 1.0}, std::pair{kToggleDownY, 0.0}}) {
        h.plugin->guiClickForTesting(kToggleX, y);
        EXPECT_EQ(h.plugin->paramValue(kParamPot0 + 4), value);
        EXPECT_EQ(h.process(), (Events{gestureBegin(104), valueEvent(104, value), gestureEnd(104)})) << y;
    }
}

TEST(EditorRefresh, ASwitchToggleDrivesTwoSwitches) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"toggled", fxtest::userOutputHex(), namesWithPlace4("sw-toggle sw1 sw3 BOOST")}});
    ASSERT_TRUE(h.open());
    const PanelEditor::ToggleBinding binding = h.editor().toggles.at(0);
    EXPECT_EQ(binding.kind, 2);
    EXPECT_EQ(binding.switchUp, 1);
    EXPECT_EQ(binding.switchDown, 3);
    struct Case {
        double sw1, sw3;
        int position;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{0, 1, 2}, Case{0, 0, 1}, Case{0.5, 0, 0}, Case{0.49, 0.49, 1}}) {
        h.setParam(kParamSw0 + 1, c.sw1);
        h.setParam(kParamSw0 + 3, c.sw3);
        h.editor().onTimer();
        EXPECT_EQ(binding.view->position(), c.position) << c.sw1 << " " << c.sw3;
    }
    // Both on shows up; a click down turns the up switch off, then the down one on.
    h.setParam(kParamSw0 + 1, 1);
    h.setParam(kParamSw0 + 3, 1);
    h.editor().onTimer();
    h.plugin->guiClickForTesting(kToggleX, kToggleDownY);
    EXPECT_EQ(h.process(), (Events{gestureBegin(104), valueEvent(201, 0.0), valueEvent(203, 1.0), gestureEnd(104)}));
    h.plugin->guiClickForTesting(kToggleX, kToggleMiddleY);
    EXPECT_EQ(h.process(), (Events{gestureBegin(104), valueEvent(201, 0.0), valueEvent(203, 0.0), gestureEnd(104)}));
    EXPECT_EQ(h.plugin->switchPulses().pendingTriggers(), 0u) << "a toggle holds its switches; it does not press them";
}

TEST(EditorRefresh, ASwitchToggleWithoutSwitchesStaysInTheMiddle) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"toggled", fxtest::userOutputHex(), namesWithPlace4("sw-toggle")}});
    ASSERT_TRUE(h.open());
    ToggleView* toggle = h.editor().toggles.at(0).view;
    h.plugin->guiClickForTesting(kToggleX, kToggleUpY);
    EXPECT_EQ(h.process(), (Events{gestureBegin(104), gestureEnd(104)}));
    h.editor().onTimer();
    EXPECT_EQ(toggle->position(), 1);
}

TEST(EditorRefresh, TwoModeBankTogglesBetweenItsTwoModes) {
    FXTEST_REQUIRE_DISPLAY();
    const std::string names = namesWithPlace4("mode Mode");
    EditorHarness h({{"duo_0", fxtest::userOutputHex(), names}, {"duo_1", fxtest::userOutputHex(), names}});
    ASSERT_TRUE(h.open());
    ToggleView* toggle = h.editor().toggles.at(0).view;
    EXPECT_EQ(toggle->positionCount, 2);
    EXPECT_EQ(toggle->position(), 0) << "up: mode 0";
    // The lever's halves: up mode 0, down mode 1.
    h.plugin->guiClickForTesting(kToggleX, kToggleBottomHalfY);
    EXPECT_EQ(h.plugin->paramValue(kParamMode), 1.0);
    EXPECT_EQ(h.process(), (Events{gestureBegin(402), valueEvent(402, 1.0), gestureEnd(402)}));
    h.plugin->guiClickForTesting(kToggleX, kToggleTopHalfY);
    EXPECT_EQ(h.plugin->paramValue(kParamMode), 0.0);
    EXPECT_EQ(h.process(), (Events{gestureBegin(402), valueEvent(402, 0.0), gestureEnd(402)}));
    // The refresh shows the mode the same way; a mode the bank lacks moves nothing.
    for (const auto& [mode, position] : {std::pair{1.0, 1}, std::pair{0.0, 0}, std::pair{1.0, 1}, std::pair{2.0, 1}}) {
        h.setParam(kParamMode, mode);
        h.editor().onTimer();
        EXPECT_EQ(toggle->position(), position) << mode;
    }
}

TEST(EditorRefresh, OneModeBankNeverSendsAModeItLacks) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"solo", fxtest::userOutputHex(), namesWithPlace4("mode Mode")}});
    ASSERT_TRUE(h.open());
    ToggleView* toggle = h.editor().toggles.at(0).view;
    EXPECT_EQ(toggle->positionCount, 2);
    h.plugin->guiClickForTesting(kToggleX, kToggleBottomHalfY);
    EXPECT_EQ(h.plugin->paramValue(kParamMode), 0.0);
    EXPECT_EQ(h.process(), (Events{gestureBegin(402), valueEvent(402, 0.0), gestureEnd(402)}));
    h.editor().onTimer();
    EXPECT_EQ(toggle->position(), 0) << "the lever goes back to the one mode there is";
}

TEST(EditorRefresh, ControlsFollowTheirParametersBeyondTheTolerance) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    VSTGUI::CControl* knob = h.control(kParamPot0 + 3);
    h.setParam(kParamPot0 + 3, 0.8);
    h.editor().onTimer();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.8f);
    h.setParam(kParamPot0 + 3, 0.80009);
    h.editor().onTimer();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.8f) << "within 0.0001";
    h.setParam(kParamPot0 + 3, 0.8002);
    h.editor().onTimer();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.8002f);

    // syncFromPlugin sets every control at once and leaves the toggles.
    h.setParam(kParamPot0 + 3, 0.80005);
    h.setParam(kParamMode, 2);
    h.editor().syncFromPlugin();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.80005f);
    EXPECT_EQ(h.editor().toggles[0].view->position(), 1);
    EXPECT_TRUE(h.process().empty());
}

TEST(EditorRefresh, SeparateLedsShowTheirOwnUserOutput) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"bare", fxtest::userOutputHex(), ""}});
    ASSERT_TRUE(h.open());
    LedView* const* leds = h.editor().leds;
    EXPECT_EQ(leds[0]->brightness, 0.f) << "dark until the first tick";
    h.process();
    h.editor().onTimer();
    EXPECT_EQ(leds[0]->brightness, 1.f);
    EXPECT_EQ(leds[1]->brightness, 1.f);
    h.setParam(kParamSw0, 1); // USER1 off
    h.process();
    h.editor().onTimer();
    EXPECT_EQ(leds[0]->brightness, 1.f);
    EXPECT_EQ(leds[1]->brightness, 0.f);
    EXPECT_FALSE(leds[0]->biColour);
}

TEST(EditorRefresh, CombinedLedsShowBothOutputsInColour) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"lamps", fxtest::userOutputHex(), "LEDS combined"}});
    ASSERT_TRUE(h.open());
    EXPECT_TRUE(h.editor().controls.size() == 2 && h.editor().toggles.empty()) << "no pot is named: footswitches only";
    LedView* const* leds = h.editor().leds;
    for (LedView* led : {leds[0], leds[1]}) {
        ASSERT_NE(led, nullptr);
        EXPECT_TRUE(led->biColour);
        EXPECT_EQ(led->secondColour, VSTGUI::CColor(90, 255, 90, 255));
        EXPECT_EQ(led->bothColour, VSTGUI::CColor(255, 190, 60, 255));
    }
    h.process();
    h.editor().onTimer();
    for (LedView* led : {leds[0], leds[1]}) {
        EXPECT_EQ(led->brightness, 1.f);
        EXPECT_EQ(led->shownColour, led->bothColour) << "both outputs on";
    }
    h.setParam(kParamSw0, 1);
    h.process();
    h.editor().onTimer();
    for (LedView* led : {leds[0], leds[1]}) EXPECT_EQ(led->shownColour, led->colour) << "the first output alone";
}

TEST(EditorRefresh, AProgramChangeWhileOpenKeepsTheViews) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"first", fxtest::userOutputHex(), namesWithPlace4("pot-toggle RANGE")},
                     {"second", fxtest::userOutputHex(), "PANEL larkspin\nLEDS combined\nPOT4 sw-toggle sw0 sw1 S"}});
    ASSERT_TRUE(h.open());
    PanelEditor& e = h.editor();
    const std::vector<VSTGUI::CControl*> controls = e.controls;
    ToggleView* toggle = e.toggles.at(0).view;
    h.setParam(kParamProgram, 1);
    h.process();
    ASSERT_EQ(h.plugin->programSelector().activeSlot(), 1);
    h.editor().onTimer();
    EXPECT_EQ(e.controls, controls) << "no rebuild while open";
    ASSERT_EQ(e.toggles.size(), 1u);
    EXPECT_EQ(e.toggles[0].kind, 3) << "still the pot toggle it was built as";
    h.setParam(kParamPot0 + 4, 0.0);
    e.onTimer();
    EXPECT_EQ(toggle->position(), 2);
    // The new program asks for combined LEDs: the LED built single-colour
    // takes the two-channel update, which follows the first output.
    EXPECT_FALSE(e.leds[0]->biColour);
    EXPECT_EQ(e.leds[0]->brightness, 1.f);
    EXPECT_EQ(e.leds[0]->shownColour, VSTGUI::CColor(255, 255, 255, 255));

    // Closing and opening again builds what the new program asks for.
    e.close();
    ASSERT_TRUE(e.open(reinterpret_cast<void*>(uintptr_t(h.window->id()))));
    EXPECT_EQ(e.toggles.size(), 1u);
    EXPECT_EQ(e.toggles[0].kind, 2);
    EXPECT_TRUE(e.leds[0]->biColour);
}

} // namespace
