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

// readSFR of an LFO output gives what the chip holds whether or not a word of
// the loaded program reads it: a core whose program leaves outputs unread
// reports, sample by sample, what a twin core whose program reads all eight
// loaded into its registers in the same sample.
class UnreadLfoOutputTest : public CoreTest {
protected:
    static constexpr int32_t kPresetOutput = 12345; // plus the SFR index
    static constexpr int32_t kStartRates[4] = {kIntMax, 889192, -3000000, 0};
    static constexpr int32_t kLaterRates[4] = {-kIntMax, kIntMin, 1, 754975};

    std::unique_ptr<FXCoreCore> twinHolder = std::make_unique<FXCoreCore>();
    FXCoreCore& twin = *twinHolder; // its program loads LFO output k into R<k>

    void start(const std::vector<uint32_t>& program) {
        FXCoreCore::Presets p = defaultTimingPresets();
        for (int k = 0; k < 4; ++k) p.sfr[SFR_LFO0_RATE + k] = kStartRates[k];
        for (int i = SFR_LFO0_SIN; i < SFR_LFO0_SIN + 8; ++i) p.sfr[i] = kPresetOutput + i;
        for (FXCoreCore* c : {&core, &twin}) c->setPresets(p);
        load(program);
        const std::vector<uint32_t> reading = readingEveryLfo();
        ASSERT_TRUE(twin.setProgram(reading.data(), reading.size()));
    }
    void runBoth() {
        core.run(nullptr);
        twin.run(nullptr);
    }
    void setRates(const int32_t (&rates)[4]) {
        for (FXCoreCore* c : {&core, &twin})
            for (int k = 0; k < 4; ++k) c->writeSFR(SFR_LFO0_RATE + k, rates[k]);
    }
    // Before the first sample after a reset, every output holds its preset.
    void expectPresets() {
        for (int i = SFR_LFO0_SIN; i < SFR_LFO0_SIN + 8; ++i)
            ASSERT_EQ(core.readSFR(i), kPresetOutput + i) << kSfrNames[i];
    }
    void expectWhatTheTwinRead(int sample) {
        for (int i = SFR_LFO0_SIN; i < SFR_LFO0_SIN + 8; ++i) {
            ASSERT_EQ(twin.creg[i - SFR_LFO0_SIN], twin.readSFR(i)) << kSfrNames[i] << " at sample " << sample;
            ASSERT_EQ(core.readSFR(i), twin.creg[i - SFR_LFO0_SIN])
                << kSfrNames[i] << " at sample " << sample << ", phase " << core.lfoPhase[(i - SFR_LFO0_SIN) / 2];
        }
    }
};

TEST_F(UnreadLfoOutputTest, ReadSfrGivesWhatAProgramReadingTheOutputSees) {
    // The LFO rates reach every quadrant (1 radian a sample), run a full period
    // of a firmware LFO, wrap below zero and stand still; later rates change
    // on both cores at once.
    const struct {
        const char* label;
        std::vector<uint32_t> program;
    } cases[] = {
        {"no word reads an LFO", {kNop}},
        {"one word reads LFO1's cosine", {ldsf(0, SFR_LFO0_SIN + 3)}},
        {"LFOTAP sweeps with LFO3's sine", {opWord(LFOTAP) | fieldLfo(6, false) | fieldOff15(0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        start(c.program);
        expectPresets();
        int sample = 0;
        for (; sample < 20000; ++sample) {
            runBoth();
            expectWhatTheTwinRead(sample);
        }
        setRates(kLaterRates);
        for (; sample < 25000; ++sample) {
            runBoth();
            expectWhatTheTwinRead(sample);
        }
        core.reset();
        twin.reset();
        expectPresets();
        runBoth();
        expectWhatTheTwinRead(0);
    }
}

// A word put into program memory after loading, run on its own, reads the
// output the chip holds too.
TEST_F(UnreadLfoOutputTest, ASteppedWordOutsideTheLoadedProgramReadsWhatTheChipHolds) {
    start({kNop, kNop});
    core.program[1] = ldsf(5, SFR_LFO0_SIN + 5);
    EXPECT_EQ(core.step(1), 2);
    EXPECT_EQ(core.creg[5], kPresetOutput + SFR_LFO0_SIN + 5); // no sample yet
    for (int n = 0; n < 37; ++n) runBoth();
    EXPECT_EQ(core.step(1), 2);
    EXPECT_EQ(core.creg[5], twin.creg[5]);
    EXPECT_NE(core.creg[5], kPresetOutput + SFR_LFO0_SIN + 5);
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
