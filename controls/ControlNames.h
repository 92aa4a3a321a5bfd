#pragma once

// What the pedal's printed panel calls each control of one program, parsed
// from the program's control-names text.
//
// The text is made of keyword lines ("NAME", "PANEL", "POT0".."POT5",
// "SW0".."SW4", "TAP", "ENABLE", "USER0", "USER1", "LEDS"); leading ";" and
// "#" marks are stripped, so the lines can stand as assembler comments, and
// any comment line whose first word is a keyword takes effect too. Lines the
// parser does not understand are ignored without a word.

#include <array>
#include <cstdint>
#include <string>

namespace fxcoreplug {

struct ControlNames {
    // What stands at one of the panel's six pot places.
    enum class Slot : int32_t {
        None = 0,      // nothing; the pot parameter is hidden
        Pot = 1,       // a rotary knob
        SwToggle = 2,  // a three-position toggle driving two switches
        PotToggle = 3, // a three-position toggle setting the pot to fixed values
        Mode = 4,      // the mode toggle (drives "Mode")
    };

    struct PotSlot {
        Slot type = Slot::None;
        std::string label;
        int32_t switchUp = -1;   // switch 0..4 on while the toggle is up; -1 none
        int32_t switchDown = -1; // switch 0..4 on while the toggle is down; -1 none
    };

    static constexpr int kPots = 6;
    static constexpr int kSwitches = 5;

    bool parsed = false;
    std::string title;
    std::string panel;
    std::array<PotSlot, kPots> pots{};
    std::array<std::string, kSwitches> switchLabels{};
    std::string tapLabel;
    std::string enableLabel;
    std::array<std::string, 2> userLabels{};
    bool combinedLeds = false;

    static ControlNames parse(const std::string& text);

    // Pot numbers are 0..5 and switch numbers 0..4; a number outside reads
    // as an empty place: not used, type None, and the default name built
    // from the number.
    bool potUsed(int n) const;
    Slot potType(int n) const;
    std::string potName(int n) const;
    std::string switchName(int n) const;
    std::string tapName() const;
    std::string enableName() const;
};

} // namespace fxcoreplug
