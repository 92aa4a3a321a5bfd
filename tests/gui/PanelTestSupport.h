#pragma once

// What the editor's tests in X11 windows share, with the plug-in or with a
// fake of it: the display check, places on the shipped pedal's panel, a
// window to open an editor into, and readings of what an editor shows.

#include "PanelEditor.h"
#include "X11Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Ends the test as skipped when there is no X display to open windows on.
#define FXTEST_REQUIRE_DISPLAY()                                                                                       \
    do {                                                                                                               \
        if (!fxtest::hasDisplay())                                                                                     \
            GTEST_SKIP() << "no X display (DISPLAY is not set); tools/run_tests.sh runs these under Xvfb";             \
    } while (false)

namespace fxtest {

bool hasDisplay();

// Places on the panel of the compiled-in programs, "solvey-tavrin-classic":
// the footswitch SW4, the LED's centre, and pot place 104, where the toggles
// go, with the middles of its three bands and a point in each half.
inline constexpr double kFootswitchX = 197, kFootswitchY = 592;
inline constexpr uint32_t kLedX = 197, kLedY = 49;
inline constexpr double kToggleX = 197, kToggleUpY = 190, kToggleMiddleY = 214, kToggleDownY = 238;
inline constexpr double kToggleTopHalfY = 200, kToggleBottomHalfY = 230;

// Control names of that panel with `place4` at pot place 104 (a toggle's
// kind and names, say) beside two knobs.
inline std::string namesWithPlace4(const std::string& place4) {
    return "PANEL solvey-tavrin-classic\nPOT0 REVERB\nPOT3 TWEAK\nPOT4 " + place4 + "\n";
}

// A new window of the panel's size for an editor to open into; null, with a
// test failure, when the X server gives none.
std::unique_ptr<fxhost::X11Window> openPanelWindow();

// What the open editor's control with this tag shows; a test failure, and a
// record of tag -1 with no value, without one.
fxcoreplug::ShownControl shownControl(const fxcoreplug::PanelEditor& editor, int32_t tag);
// The tags of the open editor's controls of one type, in the panel's order.
std::vector<int32_t> tagsOf(const fxcoreplug::PanelEditor& editor, fxcoreplug::ShownControl::Type type);
// The tags of its knobs and footswitches, in the panel's order.
std::vector<int32_t> knobAndFootswitchTags(const fxcoreplug::PanelEditor& editor);
// The lever position of the open editor's only toggle (0 up); a test
// failure, and -1, without exactly one.
int leverPosition(const fxcoreplug::PanelEditor& editor);

} // namespace fxtest
