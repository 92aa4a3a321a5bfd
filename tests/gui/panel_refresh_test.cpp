// The editor's 33 ms refresh, on a fake of the plug-in (ticked by hand, and
// on the host's main loop): knobs and footswitches follow their values, each
// toggle shows the position its values select, the LEDs glow with the user
// outputs' duties, and the window shows it.
#include "PanelHarness.h"

#include "PanelLayouts.h"
#include "ParamIds.h"

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace fxcoreplug;
using namespace fxtest;

TEST(EditorFollows, KnobsAndFootswitchesFollowTheirValuesBeyondTheTolerance) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(namesWithPlace4("mode Mode"));
    ASSERT_TRUE(h.open());
    struct Case {
        double value;
        float shown;
    };
    for (const Case& c : {Case{0.8, 0.8f}, Case{0.80009, 0.8f}, Case{0.8002, 0.8002f}, Case{0.0, 0.0f}}) {
        h.plugin.values[kParamPot0 + 3] = c.value;
        h.editor.onTimer();
        EXPECT_FLOAT_EQ(h.control(kParamPot0 + 3).value, c.shown) << c.value;
    }
    h.plugin.values[kParamSw0 + 4] = 1.0;
    h.editor.onTimer();
    EXPECT_EQ(h.control(kParamSw0 + 4).value, 1.f);
    // The knob shows the frame of its value, of its 128.
    h.plugin.values[kParamPot0 + 3] = 0.5;
    h.editor.onTimer();
    EXPECT_EQ(h.control(kParamPot0 + 3).frame, 64);
    h.plugin.values[kParamPot0 + 3] = 1.0;
    h.editor.onTimer();
    EXPECT_EQ(h.control(kParamPot0 + 3).frame, 127);
    EXPECT_TRUE(h.plugin.calls.empty()) << "the refresh sends nothing";
}

TEST(EditorFollows, TheModeToggleShowsTheMode) {
    FXTEST_REQUIRE_DISPLAY();
    struct Case {
        int modes;
        std::vector<std::pair<double, int>> steps; // mode value, lever position shown
    };
    // A mode no position selects leaves the lever where it is.
    const Case cases[] = {
        {3, {{1, 2}, {2, 0}, {0, 1}, {1, 2}, {5, 2}, {2.4, 0}}},
        {2, {{1, 1}, {0, 0}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        PanelHarness h(namesWithPlace4("mode Mode"));
        h.plugin.modeCount = c.modes;
        ASSERT_TRUE(h.open());
        for (const auto& [mode, position] : c.steps) {
            h.plugin.values[kParamMode] = mode;
            h.editor.onTimer();
            EXPECT_EQ(h.leverPosition(), position) << c.modes << " modes, mode " << mode;
        }
        EXPECT_TRUE(h.plugin.calls.empty());
    }
}

TEST(EditorFollows, APotToggleShowsTheNearestOfItsThreeValues) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(namesWithPlace4("pot-toggle RANGE"));
    ASSERT_TRUE(h.open());
    // Up 0.5, middle 1, down 0; ties go to the upper position.
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.0, 1}, {0.0, 2}, {0.2, 2}, {0.25, 0}, {0.75, 0}, {0.76, 1}};
    for (const auto& [value, position] : cases) {
        h.plugin.values[kParamPot0 + 4] = value;
        h.editor.onTimer();
        EXPECT_EQ(h.leverPosition(), position) << value;
    }
}

TEST(EditorFollows, ASwitchToggleShowsWhichOfItsSwitchesIsOn) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(namesWithPlace4("sw-toggle sw1 sw3 BOOST"));
    ASSERT_TRUE(h.open());
    struct Case {
        double sw1, sw3;
        int position;
    };
    // Up while the up switch is on, whatever the other; a switch is on from 0.5.
    for (const Case& c : {Case{1, 1, 0}, Case{0, 1, 2}, Case{0, 0, 1}, Case{0.5, 0, 0}, Case{0.49, 0.49, 1}}) {
        h.plugin.values[kParamSw0 + 1] = c.sw1;
        h.plugin.values[kParamSw0 + 3] = c.sw3;
        h.editor.onTimer();
        EXPECT_EQ(h.leverPosition(), c.position) << c.sw1 << " " << c.sw3;
    }

    // Without switches the lever goes back to the middle.
    PanelHarness bare(namesWithPlace4("sw-toggle"));
    ASSERT_TRUE(bare.open());
    bare.click(kToggleX, kToggleUpY);
    EXPECT_EQ(bare.leverPosition(), 0);
    bare.editor.onTimer();
    EXPECT_EQ(bare.leverPosition(), 1);
}

TEST(EditorFollows, SeparateLedsShowTheirOwnUserOutput) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("PANEL larkspin");
    ASSERT_TRUE(h.open());
    EXPECT_EQ(h.editor.leds().at(0).brightness, 0.f) << "dark until the first tick";
    for (const auto& [first, second] : {std::pair{0.25f, 0.75f}, std::pair{1.f, 0.f}, std::pair{0.f, 0.5f}}) {
        h.plugin.duty[0] = first;
        h.plugin.duty[1] = second;
        const int reads = h.plugin.dutyReads;
        h.editor.onTimer();
        EXPECT_EQ(h.plugin.dutyReads, reads + 1) << "one read per tick: each read starts the next measure";
        const std::vector<ShownLed> leds = h.editor.leds();
        ASSERT_EQ(leds.size(), 2u);
        EXPECT_EQ(leds[0].brightness, first);
        EXPECT_EQ(leds[1].brightness, second);
    }
}

TEST(EditorFollows, CombinedLedsShowTheLeadingOutputInItsColour) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h("PANEL larkspin\nLEDS combined");
    ASSERT_TRUE(h.open());
    const VSTGUI::CColor first = layouts::kWhiteLed;
    const VSTGUI::CColor second{90, 255, 90, 255};
    const VSTGUI::CColor both{255, 190, 60, 255};
    struct Case {
        float duty0, duty1;
        float brightness;
        VSTGUI::CColor colour;
    };
    // The brighter output sets the level; the colour is the pair's once
    // each is on for more than a trace of the time, else the leader's.
    const Case cases[] = {{1.f, 1.f, 1.f, both},
                          {0.3f, 0.9f, 0.9f, both},
                          {0.8f, 0.f, 0.8f, first},
                          {0.01f, 0.9f, 0.9f, second},
                          {0.f, 0.f, 0.f, first}};
    for (const Case& c : cases) {
        h.plugin.duty[0] = c.duty0;
        h.plugin.duty[1] = c.duty1;
        h.editor.onTimer();
        for (const ShownLed& led : h.editor.leds()) {
            EXPECT_EQ(led.brightness, c.brightness) << c.duty0 << " " << c.duty1;
            EXPECT_EQ(led.litColour, c.colour) << c.duty0 << " " << c.duty1;
        }
    }
}

TEST(EditorFollows, TheRefreshRunsOnTheHostsMainLoopWhileOpen) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(namesWithPlace4("mode Mode"));
    ASSERT_TRUE(h.open());
    int refreshes = 0;
    for (const auto& timer : h.host.timers) refreshes += timer.periodMs == 33 ? 1 : 0;
    EXPECT_EQ(refreshes, 1) << "one 33 ms timer with the host";

    h.plugin.values[kParamPot0] = 0.625;
    h.plugin.values[kParamMode] = 1;
    h.plugin.duty[0] = 1.f;
    ASSERT_TRUE(h.loop.runUntil(
        [&] {
            return h.control(kParamPot0).value == 0.625f && h.leverPosition() == 2 &&
                   h.editor.leds().at(0).brightness == 1.f;
        },
        std::chrono::seconds(5)));
    EXPECT_TRUE(h.plugin.calls.empty());

    h.editor.close();
    EXPECT_TRUE(h.host.timers.empty()) << "closing stops the refresh";
    const int reads = h.plugin.dutyReads;
    h.loop.runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(h.plugin.dutyReads, reads);
}

// Runs the host's main loop until two captures of the window in a row agree
// (the frame has done drawing) and `done` holds for them; the last capture.
template <typename Done>
std::optional<fxhost::Image> settledCapture(PanelHarness& h, Done&& done) {
    std::optional<fxhost::Image> last, image;
    const bool settled = h.loop.runUntil(
        [&] {
            last = std::move(image);
            image = h.window->capture();
            return image && last && image->pixels == last->pixels && done(*image);
        },
        std::chrono::seconds(5));
    return settled ? image : std::nullopt;
}

TEST(EditorFollows, ThePanelAndItsKnobsAreDrawn) {
    FXTEST_REQUIRE_DISPLAY();
    PanelHarness h(namesWithPlace4("mode Mode"));
    ASSERT_TRUE(h.open());
    const auto dark = [](fxhost::Rgb p) { return p.red < 60 && p.green < 60 && p.blue < 70; };
    const auto before = settledCapture(h, [&](const fxhost::Image& image) { return !dark(image.at(20, 400)); });
    ASSERT_TRUE(before) << "the panel picture shows";
    // POT0 turned fully up: its knob's picture turns, and nothing else moves.
    const auto inKnob = [](uint32_t x, uint32_t y) { return x >= 55 && x <= 129 && y >= 58 && y <= 132; };
    const auto changes = [&](const fxhost::Image& after, bool knob) {
        int count = 0;
        for (uint32_t y = 0; y < 722; ++y)
            for (uint32_t x = 0; x < 394; ++x)
                if (inKnob(x, y) == knob && !(before->at(x, y) == after.at(x, y))) ++count;
        return count;
    };
    h.plugin.values[kParamPot0] = 1.0;
    const auto after = settledCapture(h, [&](const fxhost::Image& image) { return changes(image, true) > 100; });
    ASSERT_TRUE(after) << "the knob at (92, 95) turned";
    EXPECT_EQ(changes(*after, false), 0);
}

} // namespace
