#pragma once

// The whole state of two cores compared member by member, for the tests that
// run one program on two paths (interpreter and native code) side by side.

#include "FXCoreCore.h"

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

namespace fxcore {

namespace state_differences_detail {

template <class T>
inline void compareArray(std::ostringstream& os, const char* name, const T* a, const T* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) {
            os << name << "[" << i << "]: " << a[i] << " vs " << b[i] << "; ";
            return; // the first difference of each member is enough
        }
}
template <class T>
inline void compareValue(std::ostringstream& os, const char* name, const T& a, const T& b) {
    compareArray(os, name, &a, &b, 1);
}

} // namespace state_differences_detail

// Every member of the core's state that differs, or "" when none does.
inline std::string stateDifferences(const FXCoreCore& a, const FXCoreCore& b) {
    using namespace state_differences_detail;
    std::ostringstream os;
    compareArray(os, "registerFile", a.registerFile, b.registerFile, std::size(a.registerFile));
    compareValue(os, "acc64", a.acc64, b.acc64);
    compareArray(os, "sfr", a.sfr, b.sfr, FXCoreCore::kSfrCount);
    compareArray(os, "delayMem", a.delayMem.get(), b.delayMem.get(), FXCoreCore::kDelayWords);
    compareValue(os, "delayPtr", a.delayPtr, b.delayPtr);
    compareValue(os, "sampleCounter", a.sampleCounter, b.sampleCounter);
    compareValue(os, "noiseState", a.noiseState, b.noiseState);
    compareArray(os, "userOut", a.userOut, b.userOut, 2);
    compareArray(os, "out", a.out, b.out, 4);
    compareArray(os, "lastIn", a.lastIn, b.lastIn, 4);
    compareArray(os, "potLatched", a.potLatched, b.potLatched, FXCoreCore::kPots);
    compareArray(os, "potPosition", a.potPosition, b.potPosition, FXCoreCore::kPots);
    compareArray(os, "potSmoothed", a.potSmoothed, b.potSmoothed, FXCoreCore::kPots);
    compareValue(os, "potScanPhase", a.potScanPhase, b.potScanPhase);
    compareArray(os, "lfoPhase", a.lfoPhase, b.lfoPhase, FXCoreCore::kLfos);
    compareArray(os, "ramp", a.ramp, b.ramp, 2);
    compareValue(os, "pins", a.pins, b.pins);
    compareValue(os, "switchLevels", a.switchLevels, b.switchLevels);
    compareArray(os, "switchDebounceCount", a.switchDebounceCount, b.switchDebounceCount, 6);
    compareValue(os, "switchEdges", a.switchEdges, b.switchEdges);
    compareValue(os, "tapLevel", a.tapLevel, b.tapLevel);
    compareValue(os, "tapDebounceCount", a.tapDebounceCount, b.tapDebounceCount);
    compareValue(os, "tapTimer", a.tapTimer, b.tapTimer);
    compareValue(os, "tapArmed", a.tapArmed, b.tapArmed);
    compareValue(os, "tapInterval", a.tapInterval, b.tapInterval);
    compareValue(os, "tapFlags", a.tapFlags, b.tapFlags);
    compareValue(os, "overflowFlags", a.overflowFlags, b.overflowFlags);
    return os.str();
}

} // namespace fxcore
