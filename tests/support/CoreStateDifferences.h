#pragma once

// The whole state of two cores compared member by member, for the tests that
// run one program on two paths (interpreter and native code) side by side.

#include "FXCoreCore.h"
#include "StateCompare.h"

#include <iterator>
#include <sstream>
#include <string>

namespace fxcore {

// Every member of the core's state that differs (a's value as the expected
// one), or "" when none does.
inline std::string stateDifferences(const FXCoreCore& a, const FXCoreCore& b) {
    using fxtest::compareArray;
    using fxtest::compareValue;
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
