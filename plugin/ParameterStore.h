#pragma once

// The parameter store: the table of the 18 parameters (ParamTable.h) and their
// values, the clamp rule every write keeps, and the value texts of the
// parameters whose text is their value's. "Program" and "Mode" name banks and
// programs: their texts are the program selector's.
//
// A value changes only through `set`, which applies the rule (clampToRow): a
// stored value always lies in its row's range and is never a NaN, so readers
// need not check.
//
// Threads: values are read and written on the main and the audio thread
// without a lock; each is one relaxed atomic double, so a reader always sees
// a value some writer stored whole. The table itself is built once, on the
// first call of paramDefs, and never changes.

#include "ParamTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace fxcoreplug {

class ParameterStore {
public:
    // Every row at its default.
    ParameterStore();
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    // The rows in table order, with the "Program" row's maximum set to the
    // number of embedded programs.
    static const std::vector<ParamDef>& paramDefs();
    // The row of an id; null for an id the table lacks.
    static const ParamDef* defFor(uint32_t id);

    // The stored value; 0 for an id the table lacks.
    double value(uint32_t id) const;
    // The stored value; nothing for an id the table lacks.
    std::optional<double> find(uint32_t id) const;
    double rowValue(int row) const { return values_[size_t(row)].load(std::memory_order_relaxed); }

    // Every write of a value: the clamp rule, then the store. The value
    // stored; nothing, and nothing stored, for an id the table lacks or a
    // value that is not a number.
    std::optional<double> set(uint32_t id, double value);

    // The text of `value` (used as given, not clamped) for every id of the
    // table but "Program" and "Mode", cut to fit `size` bytes; false, with
    // nothing written, for those two and for an id the table lacks.
    static bool valueToText(uint32_t id, double value, char* buffer, uint32_t size);
    // The value a text stands for, for every id but "Program": on/off words
    // for the switches, else the number the text starts with. False, with
    // `out` untouched, for "Program" and for a text that reads as no number.
    static bool textToValue(uint32_t id, const char* text, double* out);

private:
    void store(int row, double value) { values_[size_t(row)].store(value, std::memory_order_relaxed); }

    std::array<std::atomic<double>, kParamCount> values_;
};

// The on/off parameters: "SW0".."SW4", "ENABLE" and "TAP".
bool isSwitchLike(uint32_t id);

} // namespace fxcoreplug
