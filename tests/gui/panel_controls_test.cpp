// The panel the editor builds from the running program's control names and
// its panel layout, on a fake of the plug-in: what stands at each pot place,
// which places a layout has, the mode toggle's positions for the bank's mode
// count, the LEDs, and the values the controls show when the panel opens.
#include "PanelHarness.h"

#include "FootswitchView.h"
#include "LedView.h"
#include "PanelLayouts.h"
#include "ParamIds.h"
#include "RotaryKnob.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace fxcoreplug;
using namespace fxtest;

std::vector<int32_t> tagsOf(const PanelEditor& editor) {
    std::vector<int32_t> tags;
    for (const VSTGUI::CControl* c : editor.controls) tags.push_back(c->getTag());
    return tags;
}

TEST(EditorPanel, WhatStandsAtAPotPlaceFollowsItsName) {
    FXTEST_REQUIRE_DISPLAY();
    constexpr int kNoToggle = -1;
    struct Case {
        const char* potLine;
        std::vector<int32_t> tags; // knobs and footswitches
        int toggleTag;
        ControlKind kind;
        int switchUp, switchDown;
    };
    const Case cases[] = {
        {"", {100, 204}, kNoToggle, ControlKind::None, -1, -1},
        {"POT4 none", {100, 204}, kNoToggle, ControlKind::None, -1, -1},
        {"POT4 TONE", {100, 104, 204}, kNoToggle, ControlKind::None, -1, -1},
        {"POT4 mode Mode", {100, 204}, 402, ControlKind::Mode, -1, -1},
        {"POT4 pot-toggle RANGE", {100, 204}, 104, ControlKind::PotToggle, -1, -1},
        {"POT4 sw-toggle sw1 sw3 BOOST", {100, 204}, 104, ControlKind::SwToggle, 1, 3},
        {"POT4 sw-toggle sw4", {100, 204}, 104, ControlKind::SwToggle, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.potLine);
        PanelHarness h(std::string("PANEL solvey-tavrin-classic\nPOT0 REVERB\n") + c.potLine);
        ASSERT_TRUE(h.open());
        EXPECT_EQ(tagsOf(h.editor), c.tags);
        if (c.toggleTag == kNoToggle) {
            EXPECT_TRUE(h.editor.toggles.empty());
            continue;
        }
        ASSERT_EQ(h.editor.toggles.size(), 1u);
        const PanelEditor::ToggleBinding& binding = h.editor.toggles[0];
        EXPECT_EQ(binding.view->getTag(), c.toggleTag);
        EXPECT_EQ(binding.kind, c.kind);
        EXPECT_EQ(binding.potIndex, 4);
        EXPECT_EQ(binding.switchUp, c.switchUp);
        EXPECT_EQ(binding.switchDown, c.switchDown);
        EXPECT_EQ(binding.view->getViewSize().getCenter(), VSTGUI::CPoint(197, 214)) << "at the place";
    }
}

TEST(EditorPanel, EachLayoutPlacesTheNamedPotsItHasPlacesFor) {
    FXTEST_REQUIRE_DISPLAY();
    struct Case {
        const char* panel;
        std::vector<int32_t> tags;
        std::vector<std::string> knobFrames; // frame cache keys, sorted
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
        const PanelEditor& e = h.editor;
        EXPECT_EQ(tagsOf(e), c.tags);
        std::vector<std::string> keys;
        for (const auto& [key, frames] : e.frameCache) keys.push_back(key);
        EXPECT_EQ(keys, c.knobFrames);
        for (VSTGUI::CControl* control : e.controls) {
            const bool pot = potIndexFor(uint32_t(control->getTag())) >= 0;
            EXPECT_EQ(dynamic_cast<RotaryKnob*>(control) != nullptr, pot) << control->getTag();
            EXPECT_EQ(dynamic_cast<FootswitchView*>(control) != nullptr, !pot) << control->getTag();
        }
        EXPECT_EQ((e.leds[0] != nullptr) + (e.leds[1] != nullptr), c.leds);
    }
}

TEST(EditorPanel, TheModeToggleHasThreePositionsForThreeModesAndTwoForFewer) {
    FXTEST_REQUIRE_DISPLAY();
    for (const auto& [modes, positions] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 3}, std::pair{4, 3}}) {
        PanelHarness h("PANEL solvey-tavrin-classic\nPOT4 mode Mode");
        h.plugin.modeCount = modes;
        ASSERT_TRUE(h.open());
        ToggleView* toggle = h.toggle();
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->positionCount, positions) << modes << " modes";
    }
}

TEST(EditorPanel, LedsAreTwoColouredOnlyWhenTheNamesCombineThem) {
    FXTEST_REQUIRE_DISPLAY();
    for (const auto& [ledsLine, combined] : {std::pair{"", false}, std::pair{"LEDS combined", true}}) {
        PanelHarness h(std::string("PANEL larkspin\n") + ledsLine);
        ASSERT_TRUE(h.open());
        for (LedView* led : h.editor.leds) {
            ASSERT_NE(led, nullptr);
            EXPECT_EQ(led->biColour, combined) << ledsLine;
            EXPECT_EQ(led->colour, layouts::kWhiteLed);
            if (combined) {
                EXPECT_EQ(led->secondColour, VSTGUI::CColor(90, 255, 90, 255));
                EXPECT_EQ(led->bothColour, VSTGUI::CColor(255, 190, 60, 255));
            }
        }
    }
}

TEST(EditorPanel, TheControlsShowTheirValuesFromTheStart) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT3 TWEAK");
    h.plugin.values = {{kParamPot0, 0.3}, {kParamPot0 + 3, 0.9}, {kParamSw0 + 4, 1.0}};
    ASSERT_TRUE(h.open());
    EXPECT_FLOAT_EQ(h.control(kParamPot0)->getValueNormalized(), 0.3f);
    EXPECT_FLOAT_EQ(h.control(kParamPot0 + 3)->getValueNormalized(), 0.9f);
    EXPECT_EQ(h.control(kParamSw0 + 4)->getValueNormalized(), 1.f);
    EXPECT_TRUE(h.plugin.calls.empty()) << "opening sends nothing";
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
    for (double s : {0.0, -2.0, std::nan("")}) {
        editor.setScale(1.5);
        editor.setScale(s);
        EXPECT_EQ(editor.scale, 1.0) << s;
    }
    editor.getSize(width, height);
    EXPECT_EQ(width, 394u);
}

} // namespace
