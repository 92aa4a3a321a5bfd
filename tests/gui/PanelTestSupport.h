#pragma once

// What the editor's tests in X11 windows share, with the plug-in or with a
// fake of it: the display check, places on the shipped pedal's panel, and
// the window system's mouse events sent through an editor's frame.

#include "PanelEditor.h"
#include "X11Window.h"

#include "vstgui/lib/controls/ccontrol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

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

// A new window of the panel's size for an editor to open into; null, with a
// test failure, when the X server gives none.
std::unique_ptr<fxhost::X11Window> openPanelWindow();

// The open editor's control with this tag (knobs and footswitches), or null.
VSTGUI::CControl* controlWithTag(const fxcoreplug::PanelEditor& editor, int32_t tag);

// A left-button mouse event through the open editor's frame, as the window
// system would send it; a move is made with the button held.
void mouseDown(fxcoreplug::PanelEditor& editor, double x, double y);
void mouseMove(fxcoreplug::PanelEditor& editor, double x, double y);
void mouseUp(fxcoreplug::PanelEditor& editor, double x, double y);

} // namespace fxtest
