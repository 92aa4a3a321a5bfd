/*
 * Keeps the parameter values in one relaxed atomic per table row, each starting at its row's
 * default, and sends every write through the row's clamp rule. The row table is copied once from
 * the compiled rows, with the "Program" maximum set to the embedded-program count. The static text
 * conversions format or parse a value according to the kind of id.
 */
#include "ParameterStore.h"

#include "EmbeddedPrograms.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fxcoreplug {

namespace {

// Found at compile time, since paramRow is constexpr.
constexpr int kProgramRow = paramRow(kParamProgram);

bool isPot(uint32_t id) { return potIndexFor(id) >= 0; }

} // namespace

bool isSwitchLike(uint32_t id) { return switchIndexFor(id) >= 0 || id == kParamEnable; }

ParameterStore::ParameterStore() {
    const std::vector<ParamDef>& defs = paramDefs();
    // Stored directly, past set's clamp: each default in the rows lies within its range, and the
    // "Program" default 0 stays within 0..count.
    for (int row = 0; row < kParamCount; ++row) store(row, defs[size_t(row)].defaultValue);
}

const std::vector<ParamDef>& ParameterStore::paramDefs() {
    // The language runs this initialiser once, on the first call, even when first calls race, so
    // every caller gets the same patched copy.
    static const std::vector<ParamDef> defs = [] {
        // Every bank index lies within 0..maxProgram: at most one bank per
        // embedded program, plus "(loaded)".
        const double maxProgram = double(kEmbeddedProgramCount);
        std::vector<ParamDef> rows(std::begin(kParamRows), std::end(kParamRows));
        rows[size_t(kProgramRow)].maxValue = maxProgram;
        return rows;
    }();
    return defs;
}

const ParamDef* ParameterStore::defFor(uint32_t id) {
    const int row = paramRow(id);
    return row < 0 ? nullptr : &paramDefs()[size_t(row)];
}

double ParameterStore::value(uint32_t id) const { return find(id).value_or(0.0); }

std::optional<double> ParameterStore::find(uint32_t id) const {
    const int row = paramRow(id);
    if (row < 0) return std::nullopt;
    return rowValue(row);
}

std::optional<double> ParameterStore::set(uint32_t id, double value) {
    const int row = paramRow(id);
    if (row < 0) return std::nullopt;
    // On a NaN, `stored` is empty and the old value stays; 30.0 on "Input Trim" stores and returns
    // 24.0.
    const std::optional<double> stored = clampToRow(paramDefs()[size_t(row)], value);
    if (stored) store(row, *stored);
    return stored;
}

bool ParameterStore::valueToText(uint32_t id, double value, char* buffer, uint32_t size) {
    if (paramRow(id) < 0 || id == kParamProgram || id == kParamMode || !buffer) return false;
    const auto put = [&](const char* text) { std::snprintf(buffer, size, "%s", text); };
    if (isPot(id)) {
        // Three decimals: 0.5 shows as "0.500".
        std::snprintf(buffer, size, "%.3f", value);
    } else if (id == kParamEnable) {
        put(value >= 0.5 ? "engaged" : "off");
    } else if (isSwitchLike(id)) {
        put(value >= 0.5 ? "pressed" : "released");
    } else if (id == kParamMonitor) {
        put(value >= 0.5 ? "OUT2 / OUT3" : "OUT0 / OUT1");
    } else { // the trims
        // Only "Input Trim" and "Output Trim" reach here: 6.0 gives "6.0 dB".
        std::snprintf(buffer, size, "%.1f dB", value);
    }
    return true;
}

bool ParameterStore::textToValue(uint32_t id, const char* text, double* out) {
    if (!text || !out || id == kParamProgram) return false;
    if (isSwitchLike(id)) {
        // Matched by substring, so the texts valueToText writes read back: "pressed" and "engaged"
        // give 1, "released" and "off" give 0.
        const bool on = std::strstr(text, "press") || std::strstr(text, "engag") || std::strstr(text, "on");
        *out = on ? 1.0 : 0.0;
        return true;
    }
    // A text that reads as no number (a NaN) gives no value either: the host
    // would only send it back, to be ignored.
    char* end = nullptr;
    // strtod reads the leading number and stops there, so a trim's own text "6.0 dB" gives 6.0,
    // returned unclamped.
    const double v = std::strtod(text, &end);
    if (end == text || std::isnan(v)) return false;
    *out = v;
    return true;
}

} // namespace fxcoreplug
