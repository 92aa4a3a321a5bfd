#pragma once

// The six pedal panels the editor can draw: which picture, where each knob,
// footswitch and LED sits, and which parameter each control is bound to.
//
// The plug-in reads only the panel size from here (the GUI extension's answer
// while no editor exists). Coordinates are panel pixels at scale 1 with the
// origin at the panel picture's top-left corner; every place is given by its
// centre.

#include <cstdint>
#include <string>

#include "vstgui/lib/ccolor.h"

namespace fxcoreplug::layouts {

struct KnobSpec {
    std::int32_t id;    // pot parameter 100..105; id - 100 is the pot index
    std::int32_t x, y;  // centre
    std::int32_t size;  // diameter: the knob fills a size x size square
    std::int32_t large; // 1 for the large knobs, 0 for the small ones
    const char* image;  // knob picture
};

struct FootswitchSpec {
    std::int32_t id;   // switch parameter 200..204 or 301 ("TAP")
    std::int32_t x, y; // centre
    std::int32_t width, height;
    bool momentary; // on only while held; otherwise each click toggles
    bool leftImage; // "left-footswitch", else "right-footswitch"
};

struct LedSpec {
    std::int32_t x, y;     // centre
    std::int32_t diameter; // of the lens
    VSTGUI::CColor colour; // lit colour
};

struct PanelLayout {
    const char* name; // lookup key
    const char* panelImage;
    std::int32_t width, height;
    KnobSpec knobs[6];
    std::int32_t knobCount; // the first knobCount entries are used
    FootswitchSpec footswitches[2];
    std::int32_t footswitchCount;
    LedSpec leds[2];
    std::int32_t ledCount;
};

// Every panel's size in points at scale 1, and so the editor window's.
inline constexpr std::int32_t kPanelWidth = 394;
inline constexpr std::int32_t kPanelHeight = 722;

inline constexpr VSTGUI::CColor kWhiteLed{255, 255, 255, 255};

// Layouts 4 and 5 share one enclosure; their pots run down the columns (4)
// or across the rows (5).
inline constexpr PanelLayout kPanels[6] = {
    {"larkspin",
     "VQ-LARKSPIN",
     kPanelWidth,
     kPanelHeight,
     {{100, 73, 91, 73, 1, "fluted-large"},
      {101, 196, 91, 73, 1, "fluted-large"},
      {102, 320, 91, 73, 1, "fluted-large"},
      {103, 72, 211, 41, 0, "small-knob"},
      {104, 196, 211, 41, 0, "small-knob"},
      {105, 320, 211, 41, 0, "small-knob"}},
     6,
     {{301, 72, 626, 83, 82, true, true}, {204, 324, 626, 82, 82, true, false}},
     2,
     {{54, 552, 21, kWhiteLed}, {338, 552, 21, kWhiteLed}},
     2},
    {"fenwillow-jr",
     "vq-fenwillowjr",
     kPanelWidth,
     kPanelHeight,
     {{100, 73, 85, 95, 1, "lg-knob-blu"},
      {101, 196, 85, 95, 1, "lg-knob-org"},
      {102, 319, 85, 95, 1, "lg-knob-yel"},
      {103, 72, 205, 41, 0, "small-knob"},
      {104, 196, 205, 41, 0, "small-knob"},
      {105, 320, 205, 41, 0, "small-knob"}},
     6,
     {{204, 196, 617, 81, 83, true, false}},
     1,
     {{196, 481, 21, kWhiteLed}},
     1},
    {"corduff-noise-2",
     "vq-corduffnoise2",
     kPanelWidth,
     kPanelHeight,
     {{101, 196, 85, 107, 1, "kestrom-large"}},
     1,
     {{204, 196, 617, 81, 83, true, false}},
     1,
     {{196, 481, 21, kWhiteLed}},
     1},
    {"tidecrest",
     "vq-tidecrest",
     kPanelWidth,
     kPanelHeight,
     {{100, 73, 91, 73, 1, "knob-blk-large"},
      {101, 196, 91, 73, 1, "knob-blk-large"},
      {102, 320, 91, 73, 1, "knob-blk-large"},
      {103, 72, 211, 41, 0, "small-knob"},
      {104, 196, 211, 41, 0, "small-knob"},
      {105, 320, 211, 41, 0, "small-knob"}},
     6,
     {{301, 72, 626, 83, 82, true, true}, {204, 324, 626, 82, 82, true, false}},
     2,
     {{54, 552, 21, kWhiteLed}, {338, 552, 21, kWhiteLed}},
     2},
    {"quessel-delay-classic",
     "dw-quessel-classic",
     kPanelWidth,
     kPanelHeight,
     {{100, 92, 95, 73, 1, "knob-wht-large"},
      {101, 92, 284, 73, 1, "knob-wht-large"},
      {102, 301, 95, 73, 1, "knob-wht-large"},
      {103, 301, 284, 73, 1, "knob-wht-large"},
      {104, 197, 214, 41, 0, "small-knob"}},
     5,
     {{204, 197, 592, 83, 83, true, false}},
     1,
     {{197, 49, 30, VSTGUI::CColor{90, 255, 90, 255}}},
     1},
    {"solvey-tavrin-classic",
     "dw-solvey-classic",
     kPanelWidth,
     kPanelHeight,
     {{100, 92, 95, 73, 1, "knob-wht-large"},
      {101, 301, 95, 73, 1, "knob-wht-large"},
      {102, 92, 284, 73, 1, "knob-wht-large"},
      {103, 301, 284, 73, 1, "knob-wht-large"},
      {104, 197, 214, 41, 0, "small-knob"}},
     5,
     {{204, 197, 592, 83, 83, true, false}},
     1,
     {{197, 49, 30, VSTGUI::CColor{90, 160, 255, 255}}},
     1},
};

inline constexpr std::int32_t kPanelCount = sizeof(kPanels) / sizeof(kPanels[0]);

// The layout whose name equals `name` exactly (case counts, nothing
// trimmed); the first layout when none does, the empty name included.
const PanelLayout& layoutNamed(const std::string& name);

} // namespace fxcoreplug::layouts
