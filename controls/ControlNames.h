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

// The kind of control that stands at one of the panel's six pot places.
enum class ControlKind {
    None,      // nothing; the pot parameter is hidden
    Pot,       // a rotary knob
    SwToggle,  // a three-position toggle driving two switches
    PotToggle, // a three-position toggle setting the pot to fixed values
    Mode,      // the mode toggle (drives "Mode")
};

struct ControlNames {
    // What one pot place holds: its control's kind and label, and the
    // switches a switch toggle drives.
    struct PotPlace {
        ControlKind kind = ControlKind::None;
        std::string label;
        int32_t switchUp = -1;   // switch 0..4 on while the toggle is up; -1 none
        int32_t switchDown = -1; // switch 0..4 on while the toggle is down; -1 none
    };

    static constexpr int kPots = 6;
    static constexpr int kSwitches = 5;

    bool parsed = false;
    std::string title;
    std::string panel;
    std::array<PotPlace, kPots> pots{};
    std::array<std::string, kSwitches> switchLabels{};
    std::string tapLabel;
    std::string enableLabel;
    std::array<std::string, 2> userLabels{};
    bool combinedLeds = false;

    static ControlNames parse(const std::string& text);

    // Pot numbers are 0..5 and switch numbers 0..4; a number outside reads
    // as an empty place: not used, kind None, and the default name built
    // from the number.
    bool potUsed(int n) const;
    ControlKind potKind(int n) const;
    std::string potName(int n) const;
    std::string switchName(int n) const;
    std::string tapName() const;
    std::string enableName() const;
};

} // namespace fxcoreplug
