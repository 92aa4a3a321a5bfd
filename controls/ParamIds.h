#pragma once

// The parameter ids, which name the pedal's controls everywhere: CLAP ids,
// saved-state ids, MIDI targets, the editor's control tags and the panel
// layouts' places. Pots and switches are also counted by index: pot 0..5,
// switch 0..4 for "SW0".."SW4" and 5 for "TAP". The plug-in's parameter
// table (plugin/ParamTable.h) holds the rows of these ids.

#include <cstdint>

namespace fxcoreplug {

enum ParamId : uint32_t {
    kParamPot0 = 100, // 100..105: "POT0".."POT5"
    kParamSw0 = 200,  // 200..204: "SW0".."SW4"
    kParamEnable = 300,
    kParamTap = 301,
    kParamProgram = 400,
    kParamMonitor = 401,
    kParamMode = 402,
    kParamInputTrim = 500,
    kParamOutputTrim = 501,
};

inline constexpr int kPotCount = 6; // pot index 0..5 = "POT0".."POT5"
// Switch indices, as the trigger mask, the pulse countdowns and the editor
// count them: 0..4 = "SW0".."SW4", then "TAP".
inline constexpr int kTapSwitch = 5;
inline constexpr int kSwitchCount = kTapSwitch + 1;

// The parameter id of pot index k.
constexpr uint32_t potParamIdFor(int k) { return kParamPot0 + uint32_t(k); }

// The pot index of a parameter id; -1 for an id that is no pot.
constexpr int potIndexFor(uint32_t id) {
    for (int k = 0; k < kPotCount; ++k)
        if (potParamIdFor(k) == id) return k;
    return -1;
}

// The parameter id of switch index k: "SW0".."SW4" below kTapSwitch, "TAP"
// otherwise.
constexpr uint32_t switchParamIdFor(int k) { return k < kTapSwitch ? kParamSw0 + uint32_t(k) : kParamTap; }

// The switch index of a parameter id (the inverse of switchParamIdFor); -1
// for an id that is no switch.
constexpr int switchIndexFor(uint32_t id) {
    for (int k = 0; k < kSwitchCount; ++k)
        if (switchParamIdFor(k) == id) return k;
    return -1;
}

} // namespace fxcoreplug
