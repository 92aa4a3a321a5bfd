// The panel the editor builds from the running program's control names and
// its panel layout, on a fake of the plug-in: what stands at each pot place,
// which places a layout has, where each control stands and what it is drawn
// from, the mode toggle's positions for the bank's mode count, the LEDs, the
// values the controls show when the panel opens, and how opening, closing
// and reopening build and drop the panel.
#include "PanelHarness.h"

#include "PanelLayouts.h"
#include "ParamIds.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace fxcoreplug;
using namespace fxtest;
using Type = ShownControl::Type;

TEST(EditorPanel, WhatStandsAtAPotPlaceFollowsItsName) {
    FXTEST_REQUIRE_DISPLAY();
    constexpr int kNoToggle = -1;
    const uint32_t place = kParamPot0 + 4;
    struct Case {
        const char* potLine;
        std::vector<int32_t> tags; // knobs and footswitches
        int toggleTag;
        // What a click on the lever's lower band sends: the toggle's kind,
        // its pot and its switches at work.
        PanelCalls downClick;
    };
    const Case cases[] = {
        {"", {100, 204}, kNoToggle, {}},
        {"POT4 none", {100, 204}, kNoToggle, {}},
        {"POT4 TONE", {100, 104, 204}, kNoToggle, {}},
        {"POT4 mode Mode", {100, 204}, 402, {beginCall(kParamMode), setValueCall(kParamMode, 1), endCall(kParamMode)}},
        {"POT4 pot-toggle RANGE", {100, 204}, 104, {beginCall(place), setValueCall(place, 0.0), endCall(place)}},
        {"POT4 sw-toggle sw1 sw3 BOOST",
         {100, 204},
         104,
         {beginCall(place), setValueCall(kParamSw0 + 1, 0.0), setValueCall(kParamSw0 + 3, 1.0), endCall(place)}},
        {"POT4 sw-toggle sw4", {100, 204}, 104, {beginCall(place), setValueCall(kParamSw0 + 4, 0.0), endCall(place)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.potLine);
        PanelHarness h(std::string("PANEL solvey-tavrin-classic\nPOT0 REVERB\n") + c.potLine);
        ASSERT_TRUE(h.open());
        EXPECT_EQ(knobAndFootswitchTags(h.editor), c.tags);
        if (c.toggleTag == kNoToggle) {
            EXPECT_TRUE(tagsOf(h.editor, Type::Toggle).empty());
            continue;
        }
        ASSERT_EQ(tagsOf(h.editor, Type::Toggle), std::vector<int32_t>{c.toggleTag});
        EXPECT_EQ(h.control(c.toggleTag).area.getCenter(), VSTGUI::CPoint(197, 214)) << "at the place";
        EXPECT_EQ(h.click(kToggleX, kToggleDownY), c.downClick);
    }
}

TEST(EditorPanel, TheSolveyTavrinPanelsPlacesAndPictures) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(
        "PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT1 DELAY\nPOT2 MIX\nPOT3 TWEAK\nPOT4 mode Mode\nSW4 BYPASS");
    ASSERT_TRUE(h.open());
    const std::vector<ShownControl> controls = h.editor.controls();
    ASSERT_EQ(controls.size(), 6u);
    std::vector<int32_t> tags;
    for (const ShownControl& c : controls) tags.push_back(c.tag);
    EXPECT_EQ(tags, (std::vector<int32_t>{100, 101, 102, 103, 402, 204}));

    for (int i = 0; i < 4; ++i) {
        const ShownControl& knob = controls[size_t(i)];
        EXPECT_EQ(knob.type, Type::Knob);
        EXPECT_EQ(knob.picture, "knob-wht-large");
        EXPECT_EQ(knob.frameCount, 128);
        EXPECT_EQ(knob.area.getWidth(), 73.0);
        EXPECT_EQ(knob.frame, 0);
        ASSERT_NE(knob.bitmap, nullptr);
        EXPECT_EQ(knob.bitmap, controls[0].bitmap) << "knobs of one picture and size share one set of frames";
    }
    EXPECT_EQ(controls[0].area, VSTGUI::CRect(55.5, 58.5, 128.5, 131.5)) << "centred on (92, 95)";

    const ShownControl& mode = controls[4];
    EXPECT_EQ(mode.type, Type::Toggle);
    EXPECT_EQ(mode.frameCount, 3) << "the bank has three modes";
    EXPECT_EQ(mode.area, VSTGUI::CRect(172.5, 184.5, 221.5, 243.5)) << "49 x 59 at (197, 214)";
    EXPECT_EQ(mode.frame, 1);
    EXPECT_EQ(mode.picture, "toggle-mid");

    const ShownControl& footswitch = controls[5];
    EXPECT_EQ(footswitch.type, Type::Footswitch);
    EXPECT_TRUE(footswitch.momentary);
    EXPECT_EQ(footswitch.picture, "right-footswitch");
    EXPECT_NE(footswitch.bitmap, nullptr);
    EXPECT_EQ(footswitch.area, VSTGUI::CRect(155.5, 550.5, 238.5, 633.5));

    const std::vector<ShownLed> leds = h.editor.leds();
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_EQ(leds[0].area, VSTGUI::CRect(168.5, 20.5, 225.5, 77.5)) << "57 x 57 at (197, 49)";
    EXPECT_FALSE(leds[0].twoColoured);
    EXPECT_EQ(leds[0].colour, VSTGUI::CColor(90, 160, 255, 255));
    EXPECT_NE(h.editor.panelPicture(), nullptr);
}

TEST(EditorPanel, EachLayoutPlacesTheNamedPotsItHasPlacesFor) {
    FXTEST_REQUIRE_DISPLAY();
    struct Case {
        const char* panel;
        std::vector<int32_t> tags;
        std::vector<std::string> knobFrames; // picture + "@" + size, sorted
        int leds;
    };
    const Case cases[] = {
        {"larkspin", {101, 105, 301, 204}, {"fluted-large@73", "small-knob@41"}, 2},
        // One knob place (101): POT5 has nowhere to go.
        {"corduff-noise-2", {101, 204}, {"kestrom-large@107"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        PanelHarness h(std::string("PANEL ") + c.panel + "\nPOT1 DELAY\nPOT5 LEVEL");
        ASSERT_TRUE(h.open());
        EXPECT_EQ(knobAndFootswitchTags(h.editor), c.tags);
        std::set<std::string> keys;
        for (const ShownControl& control : h.editor.controls()) {
            const bool pot = potIndexFor(uint32_t(control.tag)) >= 0;
            EXPECT_EQ(control.type, pot ? Type::Knob : Type::Footswitch) << control.tag;
            if (pot) keys.insert(control.picture + "@" + std::to_string(std::lround(control.area.getWidth())));
        }
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), c.knobFrames);
        EXPECT_EQ(h.editor.leds().size(), size_t(c.leds));
    }
}

TEST(EditorPanel, AProgramWithoutControlNamesGetsTheFirstLayout) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("");
    h.plugin.names = ControlNames{}; // not parsed: every pot in use
    ASSERT_TRUE(h.open());
    EXPECT_EQ(knobAndFootswitchTags(h.editor), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 301, 204}))
        << "six knobs, tap, SW4";
    EXPECT_TRUE(tagsOf(h.editor, Type::Toggle).empty());
    std::set<std::string> knobFrames;
    for (const ShownControl& c : h.editor.controls())
        if (c.type == Type::Knob) knobFrames.insert(c.picture + "@" + std::to_string(std::lround(c.area.getWidth())));
    EXPECT_EQ(knobFrames.size(), 2u) << "large and small knobs";
    EXPECT_EQ(h.control(kParamTap).picture, "left-footswitch");
    EXPECT_EQ(h.control(kParamSw0 + 4).picture, "right-footswitch");
    const std::vector<ShownLed> leds = h.editor.leds();
    ASSERT_EQ(leds.size(), 2u);
    EXPECT_EQ(leds[0].area.getWidth(), 40.0) << "lround(21 x 1.9)";
    EXPECT_EQ(leds[1].area.getHeight(), 40.0);
}

TEST(EditorPanel, TheModeToggleHasThreePositionsForThreeModesAndTwoForFewer) {
    FXTEST_REQUIRE_DISPLAY();
    struct Case {
        int modes;
        int positions;
        int start; // the lever's position when the panel opens
    };
    // Three positions start in the middle, two up (mode 0 either way).
    for (const Case& c : {Case{1, 2, 0}, Case{2, 2, 0}, Case{3, 3, 1}, Case{4, 3, 1}}) {
        PanelHarness h("PANEL solvey-tavrin-classic\nPOT4 mode Mode");
        h.plugin.modeCount = c.modes;
        ASSERT_TRUE(h.open());
        EXPECT_EQ(h.control(kParamMode).frameCount, c.positions) << c.modes << " modes";
        EXPECT_EQ(h.leverPosition(), c.start) << c.modes << " modes";
    }
}

TEST(EditorPanel, LedsAreTwoColouredOnlyWhenTheNamesCombineThem) {
    FXTEST_REQUIRE_DISPLAY();
    for (const auto& [ledsLine, combined] : {std::pair{"", false}, std::pair{"LEDS combined", true}}) {
        PanelHarness h(std::string("PANEL larkspin\n") + ledsLine);
        ASSERT_TRUE(h.open());
        EXPECT_EQ(knobAndFootswitchTags(h.editor), (std::vector<int32_t>{301, 204}))
            << "no pot is named: footswitches only";
        EXPECT_TRUE(tagsOf(h.editor, Type::Toggle).empty());
        const std::vector<ShownLed> leds = h.editor.leds();
        ASSERT_EQ(leds.size(), 2u);
        for (const ShownLed& led : leds) {
            EXPECT_EQ(led.twoColoured, combined) << ledsLine;
            EXPECT_EQ(led.colour, layouts::kWhiteLed);
            if (combined) {
                EXPECT_EQ(led.secondColour, VSTGUI::CColor(90, 255, 90, 255));
                EXPECT_EQ(led.bothColour, VSTGUI::CColor(255, 190, 60, 255));
            }
        }
    }
}

TEST(EditorPanel, TheControlsShowTheirValuesFromTheStart) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT3 TWEAK\nPOT4 mode Mode");
    // POT3 by less than the refresh's tolerance: opening sets every knob and
    // footswitch all the same.
    h.plugin.values = {{kParamPot0, 0.3}, {kParamPot0 + 3, 0.00005}, {kParamSw0 + 4, 1.0}, {kParamMode, 2}};
    ASSERT_TRUE(h.open());
    EXPECT_FLOAT_EQ(h.control(kParamPot0).value, 0.3f);
    EXPECT_FLOAT_EQ(h.control(kParamPot0 + 3).value, 0.00005f);
    EXPECT_EQ(h.control(kParamSw0 + 4).value, 1.f);
    // The toggles are left to the refresh: the lever shows mode 2 (up) from
    // the first tick.
    EXPECT_EQ(h.leverPosition(), 1);
    EXPECT_TRUE(h.plugin.calls.empty()) << "opening sends nothing";
    h.editor.onTimer();
    EXPECT_EQ(h.leverPosition(), 0);
}

TEST(EditorPanel, OpenTwiceBuildsOnceAndReopeningRebuilds) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT1 DELAY\nPOT2 MIX\nPOT3 TWEAK\nPOT4 mode Mode");
    ASSERT_TRUE(h.open());
    EXPECT_TRUE(h.editor.isOpen());
    const auto knobFrame = h.control(kParamPot0).bitmap;
    const auto footswitchPicture = h.control(kParamSw0 + 4).bitmap;
    const auto panelPicture = h.editor.panelPicture();
    ASSERT_TRUE(knobFrame && footswitchPicture && panelPicture);

    EXPECT_TRUE(h.openAgain()) << "an open editor stays as it is";
    EXPECT_EQ(tagsOf(h.editor, Type::Knob), (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_EQ(h.control(kParamPot0).bitmap, knobFrame) << "nothing is built again";
    EXPECT_EQ(h.editor.panelPicture(), panelPicture);
    EXPECT_EQ(h.window->children().size(), 1u);

    h.editor.close();
    EXPECT_FALSE(h.editor.isOpen());
    EXPECT_TRUE(h.editor.controls().empty());
    EXPECT_TRUE(h.editor.leds().empty());
    EXPECT_EQ(h.editor.panelPicture(), nullptr);
    // The knob frames and the pictures are dropped: this test holds the last
    // reference to each.
    EXPECT_EQ(knobFrame->getNbReference(), 1);
    EXPECT_EQ(footswitchPicture->getNbReference(), 1);
    EXPECT_EQ(panelPicture->getNbReference(), 1);
    EXPECT_TRUE(h.window->children().empty());
    h.editor.close(); // harmless when closed
    h.editor.clickAt(kFootswitchX, kFootswitchY);
    EXPECT_TRUE(h.plugin.calls.empty()) << "a closed editor takes no clicks";

    ASSERT_TRUE(h.openAgain());
    EXPECT_EQ(tagsOf(h.editor, Type::Knob), (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_EQ(tagsOf(h.editor, Type::Footswitch), std::vector<int32_t>{204});
    for (int32_t tag : tagsOf(h.editor, Type::Knob)) EXPECT_EQ(h.control(tag).picture, "knob-wht-large");
    EXPECT_NE(h.control(kParamPot0).bitmap, knobFrame) << "the knob frames are rendered again";
    EXPECT_EQ(h.window->children().size(), 1u);
}

// The control names the plug-in gives change while the panel is open (a
// program change): the open panel keeps what it was built as, and the next
// opening builds what the new names ask for.
TEST(EditorPanel, ANamesChangeWhileOpenKeepsTheViews) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT4 pot-toggle RANGE");
    ASSERT_TRUE(h.open());
    const std::vector<int32_t> tags = knobAndFootswitchTags(h.editor);
    h.plugin.names = ControlNames::parse("PANEL larkspin\nLEDS combined\nPOT4 sw-toggle sw0 sw1 S");
    h.plugin.values[kParamPot0 + 4] = 0.0;
    h.plugin.duty[0] = 1.f;
    h.plugin.duty[1] = 0.f;
    h.editor.onTimer();
    EXPECT_EQ(knobAndFootswitchTags(h.editor), tags) << "no rebuild while open";
    // Still the pot toggle it was built as: down for POT4 at 0 (a switch
    // toggle with both switches off would stand in the middle).
    EXPECT_EQ(h.leverPosition(), 2);
    // The new names ask for combined LEDs: the LED built single-coloured
    // takes the two-channel update, which follows the first output.
    std::vector<ShownLed> leds = h.editor.leds();
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_FALSE(leds[0].twoColoured);
    EXPECT_EQ(leds[0].brightness, 1.f);
    EXPECT_EQ(leds[0].litColour, leds[0].colour);
    h.plugin.duty[0] = 0.f;
    h.plugin.duty[1] = 1.f;
    h.editor.onTimer();
    EXPECT_EQ(h.editor.leds()[0].brightness, 0.f);

    // Closing and opening again builds what the new names ask for: a switch
    // toggle, up while SW0 is on, and two-coloured LEDs.
    h.editor.close();
    ASSERT_TRUE(h.openAgain());
    EXPECT_EQ(tagsOf(h.editor, Type::Toggle), std::vector<int32_t>{104});
    h.plugin.values[kParamSw0] = 1.0;
    h.editor.onTimer();
    EXPECT_EQ(h.leverPosition(), 0);
    leds = h.editor.leds();
    ASSERT_EQ(leds.size(), 2u);
    EXPECT_TRUE(leds[0].twoColoured);
}

TEST(EditorPanel, SizeAndScale) {
    PanelHarness h("");
    PanelEditor& editor = h.editor;
    uint32_t width = 0, height = 0;
    editor.getSize(width, height);
    EXPECT_EQ(width, 394u);
    EXPECT_EQ(height, 722u);
    editor.setScale(1.5);
    editor.getSize(width, height);
    EXPECT_EQ(width, 591u);
    EXPECT_EQ(height, 1083u);
    // Zero, a negative scale and NaN give scale 1.
    for (double s : {0.0, -2.0, std::nan("")}) {
        editor.setScale(1.5);
        editor.setScale(s);
        editor.getSize(width, height);
        EXPECT_EQ(width, 394u) << s;
        EXPECT_EQ(height, 722u) << s;
    }
}

} // namespace
