#pragma once

// The plug-in's 18 parameters: their ids, and the table of names, modules,
// ranges, defaults and CLAP flags in row order. Row order is also the order
// of the plug-in's value table and of the pairs in the saved state.

#include <clap/ext/params.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace fxcoreplug {

// Parameter ids: CLAP ids, saved-state ids, MIDI targets and editor tags.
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

struct ParamDef {
    uint32_t id;
    const char* name;
    const char* module;
    double minValue;
    double maxValue;
    double defaultValue;
    uint32_t flags;
};

inline constexpr int kParamCount = 18;
inline constexpr int kPotCount = 6; // pot index 0..5 = "POT0".."POT5"
// Switch indices, as the trigger mask, the pulse countdowns and the editor
// count them: 0..4 = "SW0".."SW4", then "TAP".
inline constexpr int kTapSwitch = 5;
inline constexpr int kSwitchCount = kTapSwitch + 1;

inline constexpr uint32_t kFlagsContinuous = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE;
inline constexpr uint32_t kFlagsStepped = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;

// The rows as compiled in. The "Program" row's maximum is the number of
// embedded programs, known only at link time: FXCorePlugin::paramDefs fills
// it in (the 0 here is never used).
inline constexpr ParamDef kParamRows[kParamCount] = {
    {100, "POT0", "Pots", 0.0, 1.0, 0.5, kFlagsContinuous},
    {101, "POT1", "Pots", 0.0, 1.0, 0.5, kFlagsContinuous},
    {102, "POT2", "Pots", 0.0, 1.0, 0.5, kFlagsContinuous},
    {103, "POT3", "Pots", 0.0, 1.0, 0.5, kFlagsContinuous},
    {104, "POT4", "Pots", 0.0, 1.0, 0.5, kFlagsContinuous},
    {105, "POT5", "Pots", 0.0, 1.0, 0.5, kFlagsContinuous},
    {200, "SW0", "Switches", 0.0, 1.0, 0.0, kFlagsStepped},
    {201, "SW1", "Switches", 0.0, 1.0, 0.0, kFlagsStepped},
    {202, "SW2", "Switches", 0.0, 1.0, 0.0, kFlagsStepped},
    {203, "SW3", "Switches", 0.0, 1.0, 0.0, kFlagsStepped},
    {204, "SW4", "Switches", 0.0, 1.0, 0.0, kFlagsStepped},
    {300, "ENABLE", "Switches", 0.0, 1.0, 1.0, kFlagsStepped},
    {301, "TAP", "Switches", 0.0, 1.0, 0.0, kFlagsStepped},
    {400, "Program", "Program", 0.0, 0.0, 0.0, kFlagsStepped},
    {401, "Monitor", "Program", 0.0, 1.0, 0.0, kFlagsStepped},
    {402, "Mode", "Program", 0.0, 7.0, 0.0, kFlagsStepped},
    {500, "Input Trim", "Levels", -24.0, 24.0, 0.0, kFlagsContinuous},
    {501, "Output Trim", "Levels", -24.0, 24.0, 0.0, kFlagsContinuous},
};

// Row of an id, -1 when the table has none; a constant where the id is.
constexpr int paramRow(uint32_t id) {
    for (int i = 0; i < kParamCount; ++i)
        if (kParamRows[i].id == id) return i;
    return -1;
}

// The clamp rule of every write through an id: a value outside the row's
// range, an infinity included, becomes the nearer end. A NaN is no value at
// all: nothing, and the write is ignored (the parameter keeps its value), so
// that no NaN is ever stored, reported to the host or saved.
inline std::optional<double> clampToRow(const ParamDef& def, double v) {
    if (std::isnan(v)) return std::nullopt;
    if (v < def.minValue) return def.minValue;
    if (v > def.maxValue) return def.maxValue;
    return v;
}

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

// v rounded to the nearest integer (halves away from zero) and clamped to
// 0..last; NaN gives 0, and so does a negative last.
inline int roundAndClamp(double v, int last) {
    const double r = std::round(v);
    if (!(r > 0.0) || last <= 0) return 0;
    return r >= double(last) ? last : int(r);
}

// v rounded the same way when the result lies in 0..count-1, else -1 (NaN
// included), so that no out-of-range double is ever converted to int.
inline int roundedIndexBelow(double v, int count) {
    const double r = std::round(v);
    if (!(r >= 0.0) || !(r < double(count))) return -1;
    return int(r);
}

} // namespace fxcoreplug
