// Lifecycle of the emulated chip: construction, reset and loading.

#include "FXCoreCore.h"

#include "FXCoreOperations.h"

#include <algorithm>
#include <cstring>

namespace fxcore {

FXCoreCore::FXCoreCore() : delayMem(new int16_t[kDelayWords]()) {
    // The decoded program starts as the empty program, so that `run` finds an
    // end marker even before a program was ever set.
    decoded[0] = kEndMarker;
    setDefaultTimings(presets);
    resetBody();
}

void FXCoreCore::reset() { resetBody(); }

void FXCoreCore::setPresets(const Presets& p) {
    presets = p;
    resetBody();
}

bool FXCoreCore::setProgram(const uint32_t* words, size_t count) {
    if (words == nullptr || count == 0) {
        // The old words stay in memory, but nothing runs them: the decoded
        // program becomes the empty one.
        programLoaded = false;
        programLength = 0;
        decoded[0] = kEndMarker;
        nativeExecute = nullptr;
        lfoReadMask = 0;
        return false;
    }
    const size_t n = std::min<size_t>(count, kProgramWords);
    std::copy(words, words + n, program);
    std::fill(program + n, program + kProgramWords, 0u);
    lfoReadMask = 0;
    for (size_t i = 0; i < n; ++i) {
        decoded[i] = decodeWord(program[i]);
        lfoReadMask |= lfoOutputsRead(decoded[i]);
    }
    decoded[n] = kEndMarker;
    programLength = int32_t(n);
    programLoaded = true;
    matchNativeProgram();
    resetBody();
    return true;
}

void FXCoreCore::setNativePrograms(const NativeProgram* table, size_t count) {
    nativePrograms = table;
    nativeProgramCount = table ? count : 0;
    matchNativeProgram();
}

// Matched by content: the loaded words must be exactly an entry's words.
void FXCoreCore::matchNativeProgram() {
    nativeExecute = nullptr;
    if (!programLoaded) return;
    for (size_t i = 0; i < nativeProgramCount; ++i) {
        const NativeProgram& p = nativePrograms[i];
        if (p.wordCount == uint32_t(programLength) && std::equal(p.words, p.words + p.wordCount, program)) {
            nativeExecute = p.execute;
            return;
        }
    }
}

// The LFOs whose outputs a word reads, as bits 0..3: LDSF of an LFO output
// SFR, and LFOTAP, whose decoded constant is the SFR it sweeps with.
uint32_t FXCoreCore::lfoOutputsRead(const DecodedWord& d) {
    if (d.handler >= kOperationCount) return 0;
    const unsigned op = kOperations[d.handler].number;
    if (op != LDSF && op != LFOTAP) return 0;
    const int sfrIndex = d.k;
    if (sfrIndex < SFR_LFO0_SIN || sfrIndex >= SFR_LFO0_SIN + 2 * kLfos) return 0;
    return 1u << ((sfrIndex - SFR_LFO0_SIN) / 2);
}

// Restarts the run state from the stored presets. Program, presets, sample
// rate and the noise state survive: the noise sequence runs on across resets.
void FXCoreCore::resetBody() {
    std::copy(std::begin(presets.creg), std::end(presets.creg), creg);
    acc32 = 0;
    flags = 0;
    std::copy(std::begin(presets.mreg), std::end(presets.mreg), mreg);
    std::copy(std::begin(presets.sfr), std::end(presets.sfr), sfr);
    std::memset(delayMem.get(), 0, sizeof(int16_t) * kDelayWords);
    acc64 = 0;
    delayPtr = 0;
    sampleCounter = 0;
    for (int k = 0; k < 2; ++k) userOut[k] = presets.userInit[k] != 0 ? 1 : 0;

    std::fill(std::begin(switchDebounceCount), std::end(switchDebounceCount), 0);
    // The duty totals restart; the reader sees the new epoch and restarts too.
    storeDuty(0, 0, 0, dutyEpoch.load(std::memory_order_relaxed) + 1);

    std::fill(std::begin(potLatched), std::end(potLatched), 0);
    std::fill(std::begin(potPosition), std::end(potPosition), 0);
    std::fill(std::begin(potSmoothed), std::end(potSmoothed), 0);
    potScanPhase = 0.0;
    std::fill(std::begin(lfoPhase), std::end(lfoPhase), 0.0);
    std::fill(std::begin(lfoEvaluatedPhase), std::end(lfoEvaluatedPhase), std::numeric_limits<double>::quiet_NaN());
    lfosStarted = false;
    ramp[0] = ramp[1] = 0;

    pins = 0x7F;
    switchLevels = 0x3F;
    switchEdges = 0;
    tapLevel = 1;
    tapDebounceCount = 0;
    tapTimer = 0;
    tapArmed = 0;
    tapInterval = 0;
    tapFlags = 0;
    overflowFlags = 0;
    std::fill(std::begin(lastIn), std::end(lastIn), 0);
    std::fill(std::begin(out), std::end(out), 0);
}

} // namespace fxcore
