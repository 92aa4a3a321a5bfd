// The four sine/cosine LFOs, the two ramps and the noise source.

#include "EngineTestSupport.h"

#include <cmath>
#include <numbers>

namespace fxcore::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// An LFO output for a phase: the sine or cosine at full scale 2^31 - 1,
// rounded half up.
int32_t lfoValue(double v) { return int32_t(std::floor(v * 2147483647.0 + 0.5)); }

// The engine evaluates an LFO's outputs for a program that reads them: these
// tests run one whose words read all eight.
std::vector<uint32_t> readingEveryLfo(std::vector<uint32_t> words = {}) {
    for (unsigned k = 0; k < 8; ++k) words.push_back(ldsf(k, SFR_LFO0_SIN + k));
    return words;
}

class LfoTest : public CoreTest {
protected:
    void withRates(int32_t r0, int32_t r1, int32_t r2, int32_t r3) {
        FXCoreCore::Presets p = defaultTimingPresets();
        p.sfr[SFR_LFO0_RATE] = r0;
        p.sfr[SFR_LFO0_RATE + 1] = r1;
        p.sfr[SFR_LFO0_RATE + 2] = r2;
        p.sfr[SFR_LFO0_RATE + 3] = r3;
        for (int i = 34; i <= 43; ++i) p.sfr[i] = 12345 + i; // overwritten from the first sample on
        core.setPresets(p);
        load(readingEveryLfo());
    }
};

TEST_F(LfoTest, RateZeroGivesSineZeroAndFullScaleCosine) {
    withRates(0, 0, 0, 0);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after load" : "after a reset");
        EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 1], 12345 + 35); // the preset until the first sample
        core.run(nullptr);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 2 * k], 0) << k;
            EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 2 * k + 1], 2147483647) << k;
        }
        runSamples(3);
        EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 1], 2147483647);
        core.reset();
    }
}

TEST_F(LfoTest, FullRateAdvancesOneRadianPerSampleAndWrapsOnce) {
    withRates(kIntMax, 0, 0, 0);
    double phase = 0.0;
    for (int n = 1; n <= 20; ++n) {
        core.run(nullptr);
        phase += 1.0;
        if (phase >= kTwoPi) phase -= kTwoPi;
        ASSERT_EQ(core.lfoPhase[0], phase) << n;
        ASSERT_EQ(core.sfr[SFR_LFO0_SIN], lfoValue(std::sin(phase))) << n;
        ASSERT_EQ(core.sfr[SFR_LFO0_SIN + 1], lfoValue(std::cos(phase))) << n;
        if (n == 1) {
            EXPECT_EQ(core.sfr[SFR_LFO0_SIN], 1807045179);
            EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 1], 1160290366);
        }
        if (n == 7) {
            EXPECT_EQ(core.lfoPhase[0], 7.0 - kTwoPi);
        }
    }
}

TEST_F(LfoTest, NegativeRateWrapsBelowZero) {
    withRates(-kIntMax, 0, 0, 0);
    core.run(nullptr);
    EXPECT_EQ(core.lfoPhase[0], -1.0 + kTwoPi);
    EXPECT_EQ(core.sfr[SFR_LFO0_SIN], -1807045179);
    EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 1], 1160290366);
}

TEST_F(LfoTest, EachLfoHasItsOwnRateAndRegisters) {
    const int32_t rates[4] = {1000000, -2000000, 300000000, kIntMin};
    withRates(rates[0], rates[1], rates[2], rates[3]);
    core.sampleRate = 96000.0; // the rate is per sample, whatever the sample rate
    runSamples(2);
    for (int k = 0; k < 4; ++k) {
        double phase = 0.0;
        for (int n = 0; n < 2; ++n) {
            phase += rates[k] / 2147483647.0;
            if (phase >= kTwoPi)
                phase -= kTwoPi;
            else if (phase < 0.0)
                phase += kTwoPi;
        }
        EXPECT_EQ(core.lfoPhase[k], phase) << k;
        EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 2 * k], lfoValue(std::sin(phase))) << k;
        EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 2 * k + 1], lfoValue(std::cos(phase))) << k;
    }
}

TEST_F(LfoTest, FullScaleIs2To31Minus1BothWays) {
    withRates(1, 1, 0, 0);
    core.lfoPhase[0] = 1.5 * std::numbers::pi - 1.0 / 2147483647.0;
    core.lfoPhase[1] = 0.5 * std::numbers::pi - 1.0 / 2147483647.0;
    core.run(nullptr);
    EXPECT_EQ(core.sfr[SFR_LFO0_SIN], -2147483647); // not INT_MIN
    EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 2], 2147483647);
}

TEST_F(LfoTest, ARateWrittenByTheProgramActsFromTheNextSample) {
    withRates(0, 0, 0, 0);
    load(readingEveryLfo({opWord(LDHK) | fieldRa(0) | fieldK16(0x7FFF), stsf(0, SFR_LFO0_RATE)}));
    core.run(nullptr);
    EXPECT_EQ(core.sfr[SFR_LFO0_SIN], 0);
    EXPECT_EQ(core.sfr[SFR_LFO0_RATE], 0x7FFF0000);
    core.run(nullptr);
    EXPECT_EQ(core.lfoPhase[0], 0x7FFF0000 / 2147483647.0);
}

// Sine and cosine are evaluated only for an LFO that some word reads (LDSF of
// its sine or cosine, or LFOTAP): the others keep their outputs while their
// phases run on, and nothing a program can see differs.
TEST_F(LfoTest, OnlyTheLfosAProgramReadsAreEvaluated) {
    FXCoreCore::Presets p = defaultTimingPresets();
    for (int k = 0; k < 4; ++k) p.sfr[SFR_LFO0_RATE + k] = 1000000 * (k + 1);
    for (int i = 34; i <= 41; ++i) p.sfr[i] = 12345 + i;
    core.setPresets(p);
    // LFO1 through its cosine alone, LFO3 through LFOTAP; LFO0 and LFO2 unread.
    load({ldsf(0, SFR_LFO0_SIN + 3), opWord(LFOTAP) | fieldLfo(6, false) | fieldOff15(0)});
    runSamples(5);
    for (int k = 0; k < 4; ++k) {
        double phase = 0.0;
        for (int n = 0; n < 5; ++n) phase += 1000000.0 * (k + 1) / 2147483647.0;
        EXPECT_EQ(core.lfoPhase[k], phase) << k;
        const bool read = k == 1 || k == 3;
        EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 2 * k], read ? lfoValue(std::sin(phase)) : 12345 + 34 + 2 * k) << k;
        EXPECT_EQ(core.sfr[SFR_LFO0_SIN + 2 * k + 1], read ? lfoValue(std::cos(phase)) : 12345 + 35 + 2 * k) << k;
    }
    EXPECT_EQ(core.creg[0], lfoValue(std::cos(5 * 2000000.0 / 2147483647.0)));
}

using RampTest = CoreTest;

TEST_F(RampTest, RampsAddTheirRateEverySampleAndWrap) {
    FXCoreCore::Presets p = defaultTimingPresets();
    p.sfr[SFR_RAMP0_RATE] = 0x10000000;
    p.sfr[SFR_RAMP1_RATE] = -3;
    core.setPresets(p);
    load({kNop});
    runSamples(7);
    EXPECT_EQ(core.ramp[0], 0x70000000);
    EXPECT_EQ(core.sfr[SFR_RAMP0], 0x70000000);
    EXPECT_EQ(core.ramp[1], -21);
    EXPECT_EQ(core.sfr[SFR_RAMP1], -21);
    core.run(nullptr);
    EXPECT_EQ(core.sfr[SFR_RAMP0], kIntMin);
    runSamples(8);
    EXPECT_EQ(core.sfr[SFR_RAMP0], 0);

    core.ramp[0] = kIntMax;
    core.sfr[SFR_RAMP0_RATE] = 1;
    core.run(nullptr);
    EXPECT_EQ(core.ramp[0], kIntMin);
    EXPECT_EQ(core.sfr[SFR_RAMP0], kIntMin);
}

uint32_t referenceXorshift(uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

TEST(Noise, SequenceFromTheSeed) {
    FXCoreCore core;
    EXPECT_EQ(core.nextNoise(), 0xE124B63Au);
    core.reset();
    EXPECT_EQ(core.nextNoise(), 0x8B9A74ABu);
    uint32_t x = core.noiseState;
    for (int i = 0; i < 1000; ++i) {
        x = referenceXorshift(x);
        ASSERT_EQ(core.nextNoise(), x);
        ASSERT_EQ(core.noiseState, x);
    }
}

TEST(Noise, RunStepsTheSameSequenceAcrossProgramChanges) {
    FXCoreCore core;
    const uint32_t nop = kNop;
    core.setProgram(&nop, 1);
    uint32_t x = 0x2545F491u;
    for (int i = 0; i < 100; ++i) {
        if (i == 50) core.setProgram(&nop, 1);
        core.run(nullptr);
        x = referenceXorshift(x);
        ASSERT_EQ(uint32_t(core.sfr[SFR_NOISE]), x) << i;
    }
}

} // namespace
} // namespace fxcore::test
