#pragma once

// The plug-in's 18 parameters: the table of names, modules, ranges, defaults
// and CLAP flags in row order (ids in ParamIds.h). Row order is also the
// order of the plug-in's value table and of the pairs in the saved state.

#include "ParamIds.h"

#include <clap/ext/params.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace fxcoreplug {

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
inline constexpr uint32_t kFlagsContinuous = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE;
inline constexpr uint32_t kFlagsStepped = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;

// The rows as compiled in. The "Program" row's maximum is the number of
// embedded programs, known only at link time: ParameterStore::paramDefs
// fills it in (the 0 here is never used).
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
