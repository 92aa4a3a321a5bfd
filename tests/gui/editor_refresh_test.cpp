// What the plug-in gives its editor's refresh and panel, the refresh ticked
// here by hand: the selected bank's mode count at the mode toggle, the
// firmware's user outputs at the LEDs, and a program change's control names
// at the next opening. (The refresh's own rules, on a fake of the plug-in:
// panel_refresh_test.cpp.)
#include "GuiTestSupport.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// A bank of one or two modes: the lever's two positions, its lower half
// sending the bank's last mode, and the host's "Mode" shown by the refresh.
TEST(EditorRefresh, TheModeToggleFollowsTheSelectedBanksModeCount) {
    FXTEST_REQUIRE_DISPLAY();
    const std::string names = namesWithPlace4("mode Mode");
    struct Case {
        std::vector<ProgramTable::Entry> programs;
        double lowerHalfMode;
    };
    const Case cases[] = {
        {{{"duo_0", fxtest::userOutputHex(), names}, {"duo_1", fxtest::userOutputHex(), names}}, 1.0},
        {{{"solo", fxtest::userOutputHex(), names}}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programs.size());
        EditorHarness h(c.programs);
        ASSERT_TRUE(h.open());
        EXPECT_EQ(h.control(kParamMode).frameCount, 2);
        EXPECT_EQ(leverPosition(h.editor()), 0) << "up: mode 0";
        h.editor().clickAt(kToggleX, kToggleBottomHalfY);
        EXPECT_EQ(h.plugin->paramValue(kParamMode), c.lowerHalfMode);
        EXPECT_EQ(h.process(), (Events{gestureBegin(402), valueEvent(402, c.lowerHalfMode), gestureEnd(402)}));
        h.setParam(kParamMode, 0.0);
        h.editor().onTimer();
        EXPECT_EQ(leverPosition(h.editor()), 0) << "the host's mode 0: up";
    }
}

// A "Program" value past the last bank plays the last bank (the selector
// clamps it), and the lever offers that bank's three modes.
TEST(EditorRefresh, AProgramValuePastTheBanksShowsTheLastBanksModes) {
    FXTEST_REQUIRE_DISPLAY();
    const std::string names = namesWithPlace4("mode Mode");
    EditorHarness h({{"trio_0", fxtest::userOutputHex(), names},
                     {"trio_1", fxtest::userOutputHex(), names},
                     {"trio_2", fxtest::userOutputHex(), names}});
    ASSERT_EQ(h.plugin->programSelector().banks().size(), 1u);
    h.setParam(kParamProgram, 2.0);
    ASSERT_EQ(h.plugin->paramValue(kParamProgram), 2.0);
    ASSERT_TRUE(h.open());
    EXPECT_EQ(h.control(kParamMode).frameCount, 3);
}

TEST(EditorRefresh, SeparateLedsShowTheirOwnUserOutput) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"bare", fxtest::userOutputHex(), ""}});
    ASSERT_TRUE(h.open());
    ASSERT_EQ(h.editor().leds().size(), 2u);
    EXPECT_EQ(h.editor().leds()[0].brightness, 0.f) << "dark until the first tick";
    h.process();
    h.editor().onTimer();
    std::vector<ShownLed> leds = h.editor().leds();
    EXPECT_EQ(leds[0].brightness, 1.f);
    EXPECT_EQ(leds[1].brightness, 1.f);
    h.setParam(kParamSw0, 1); // USER1 off
    h.process();
    h.editor().onTimer();
    leds = h.editor().leds();
    EXPECT_EQ(leds[0].brightness, 1.f);
    EXPECT_EQ(leds[1].brightness, 0.f);
    EXPECT_FALSE(leds[0].twoColoured);
}

// The running program's names reach the editor: after a program change the
// next opening builds the new program's panel (the open panel keeps its
// views, panel_controls_test.cpp).
TEST(EditorRefresh, AProgramChangeShowsAtTheNextOpening) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"first", fxtest::userOutputHex(), namesWithPlace4("pot-toggle RANGE")},
                     {"second", fxtest::userOutputHex(), "PANEL larkspin\nLEDS combined\nPOT4 sw-toggle sw0 sw1 S"}});
    ASSERT_TRUE(h.open());
    EXPECT_EQ(h.editor().leds().size(), 1u);
    h.setParam(kParamProgram, 1);
    h.process();
    ASSERT_EQ(h.plugin->activeSlot(), 1);

    PanelEditor& e = h.editor();
    e.close();
    ASSERT_TRUE(e.open(reinterpret_cast<void*>(uintptr_t(h.window->id()))));
    EXPECT_EQ(tagsOf(e, ShownControl::Type::Toggle), std::vector<int32_t>{104});
    // A switch toggle: up while SW0 is on.
    h.setParam(kParamSw0, 1.0);
    e.onTimer();
    EXPECT_EQ(leverPosition(e), 0);
    const std::vector<ShownLed> leds = e.leds();
    ASSERT_EQ(leds.size(), 2u);
    EXPECT_TRUE(leds[0].twoColoured);
}

} // namespace
