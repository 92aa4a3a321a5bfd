// The editor on the plug-in, its refresh ticked here by hand: the mode
// toggle of banks of fewer modes, the LEDs lit by the firmware's user
// outputs, and a program change while the editor is open. (The refresh's own
// rules, on a fake of the plug-in: panel_refresh_test.cpp.)
#include "GuiTestSupport.h"

#include "LedView.h"
#include "ToggleView.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

std::string namesWithPlace4(const std::string& place4) {
    return "PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT4 " + place4 + "\n";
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
    ASSERT_EQ(h.plugin->activeSlot(), 1);
    h.editor().onTimer();
    EXPECT_EQ(e.controls, controls) << "no rebuild while open";
    ASSERT_EQ(e.toggles.size(), 1u);
    EXPECT_EQ(e.toggles[0].kind, ControlKind::PotToggle) << "still the pot toggle it was built as";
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
    EXPECT_EQ(e.toggles[0].kind, ControlKind::SwToggle);
    EXPECT_TRUE(e.leds[0]->biColour);
}

} // namespace
