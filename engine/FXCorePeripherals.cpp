// The chip's peripherals behind the special-function registers: pots with
// their 2 kHz scan and smoothing, LFOs, ramps, noise, output latches and the
// duty meter of the user outputs.

#include "FXCoreCore.h"
#include "FXCoreSfrMap.h"
#include "LfoOutputs.h"

namespace fxcore {

namespace {

constexpr double kPotScanRate = 2000.0;

// A pot position 0..1 as the chip's 12-bit converter reads it.
int32_t potPositionFrom(float v) {
    double x = v;
    if (!(x >= 0.0))
        x = 0.0;
    else if (x > 1.0)
        x = 1.0;
    const int32_t p = int32_t(std::floor(x * 4096.0));
    return p > 4095 ? 4095 : p;
}

} // namespace

void FXCoreCore::setPots(const float positions[kPots]) {
    for (int k = 0; k < kPots; ++k) potPosition[k] = potPositionFrom(positions[k]);
}

void FXCoreCore::setPot(int pot, float position) {
    if (unsigned(pot) < unsigned(kPots)) potPosition[pot] = potPositionFrom(position);
}

void FXCoreCore::updatePots() {
    potScanPhase += kPotScanRate;
    if (potScanPhase >= sampleRate) {
        potScanPhase -= sampleRate;
        for (int k = 0; k < kPots; ++k) potLatched[k] = potPosition[k];
    }
    for (int k = 0; k < kPots; ++k) {
        const int32_t raw = potLatched[k] << 19;
        sfr[SFR_POT0_RAW + k] = raw;
        const int shift = sfr[SFR_POT0_SHIFT + k] & 31;
        const int32_t diff = int32_t(uint32_t(raw) - uint32_t(potSmoothed[k]));
        potSmoothed[k] = int32_t(uint32_t(potSmoothed[k]) + uint32_t(diff >> shift));
        sfr[SFR_POT0_SMOOTH + k] = potSmoothed[k];
    }
}

void FXCoreCore::updateLFOs() {
    lfosStarted = true;
    for (int k = 0; k < kLfos; ++k) {
        const int32_t rate = sfr[SFR_LFO0_RATE + k];
        if (rate != lfoStepRate[k]) {
            lfoStepRate[k] = rate;
            lfoStep[k] = double(rate) / 2147483647.0;
        }
        double phase = lfoPhase[k] + lfoStep[k];
        if (phase >= kLfoPhaseRange)
            phase -= kLfoPhaseRange;
        else if (phase < 0.0)
            phase += kLfoPhaseRange;
        lfoPhase[k] = phase;
        // No word of the program reads this LFO's outputs: nothing to evaluate.
        if (((lfoReadMask >> k) & 1u) == 0) continue;
        // The outputs depend on the phase alone; an LFO that stands still
        // (rate 0) keeps its last pair without evaluating sine and cosine.
        // After a reset the evaluated phase is NaN, which no phase equals.
        if (phase != lfoEvaluatedPhase[k]) {
            lfoOutputs(phase, lfoSin[k], lfoCos[k]);
            lfoEvaluatedPhase[k] = phase;
        }
        sfr[SFR_LFO0_SIN + 2 * k] = lfoSin[k];
        sfr[SFR_LFO0_SIN + 2 * k + 1] = lfoCos[k];
    }
    for (int r = 0; r < 2; ++r) {
        ramp[r] = int32_t(uint32_t(ramp[r]) + uint32_t(sfr[SFR_RAMP0_RATE + r]));
        sfr[SFR_RAMP0 + r] = ramp[r];
    }
}

int32_t FXCoreCore::evaluateLfoOutput(unsigned lfoOutput) const {
    int32_t sine, cosine;
    lfoOutputs(lfoPhase[lfoOutput / 2], sine, cosine);
    return (lfoOutput & 1u) != 0 ? cosine : sine;
}

void FXCoreCore::storeLfoOutputs(uint32_t lfos) {
    if (!lfosStarted) return;
    for (int k = 0; k < kLfos; ++k)
        if (((lfos >> k) & 1u) != 0) lfoOutputs(lfoPhase[k], sfr[SFR_LFO0_SIN + 2 * k], sfr[SFR_LFO0_SIN + 2 * k + 1]);
}

uint32_t FXCoreCore::nextNoise() {
    uint32_t x = noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noiseState = x;
    return x;
}

float FXCoreCore::getOutput(int index) const {
    if (unsigned(index) > 3u) return 0.0f;
    return float(double(out[index]) * (1.0 / 2147483648.0));
}

void FXCoreCore::getOutputs(float dest[4]) const {
    for (int k = 0; k < 4; ++k) dest[k] = getOutput(k);
}

// The only writer of the duty totals, on the thread that runs the core (from
// `run` and the reset body). The sequence number is odd while they change.
void FXCoreCore::storeDuty(uint64_t sum0, uint64_t sum1, uint64_t count, uint32_t epoch) {
    const uint32_t seq = dutySequence.load(std::memory_order_relaxed);
    dutySequence.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    dutySum[0].store(sum0, std::memory_order_relaxed);
    dutySum[1].store(sum1, std::memory_order_relaxed);
    dutyCount.store(count, std::memory_order_relaxed);
    dutyEpoch.store(epoch, std::memory_order_relaxed);
    dutySequence.store(seq + 2, std::memory_order_release);
}

// Called by `run` at the end of every sample: counts this sample.
void FXCoreCore::publishDuty() {
    storeDuty(dutySum[0].load(std::memory_order_relaxed) + uint64_t(userOut[0] != 0),
              dutySum[1].load(std::memory_order_relaxed) + uint64_t(userOut[1] != 0),
              dutyCount.load(std::memory_order_relaxed) + 1, dutyEpoch.load(std::memory_order_relaxed));
}

void FXCoreCore::readUserDuty(float dest[2]) {
    uint64_t sum0, sum1, count;
    uint32_t epoch;
    for (;;) {
        const uint32_t before = dutySequence.load(std::memory_order_acquire);
        sum0 = dutySum[0].load(std::memory_order_relaxed);
        sum1 = dutySum[1].load(std::memory_order_relaxed);
        count = dutyCount.load(std::memory_order_relaxed);
        epoch = dutyEpoch.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const uint32_t after = dutySequence.load(std::memory_order_relaxed);
        if (before == after && (before & 1u) == 0) break;
    }
    if (epoch != dutyReadEpoch) {
        // A reset since the last read: count from the reset, and until a
        // sample has run report what a fresh meter reports, 0 and 0.
        dutyReadEpoch = epoch;
        dutyReadSum[0] = dutyReadSum[1] = 0;
        dutyReadCount = 0;
        lastDuty[0] = lastDuty[1] = 0.0f;
    }
    const uint64_t samples = count - dutyReadCount;
    if (samples > 0) {
        lastDuty[0] = float(sum0 - dutyReadSum[0]) / float(samples);
        lastDuty[1] = float(sum1 - dutyReadSum[1]) / float(samples);
        dutyReadSum[0] = sum0;
        dutyReadSum[1] = sum1;
        dutyReadCount = count;
    }
    dest[0] = lastDuty[0];
    dest[1] = lastDuty[1];
}

} // namespace fxcore
