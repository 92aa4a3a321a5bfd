// One sample: what run() does before, while and after the program executes,
// and what step() does not do.

#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace fxcore::test {
namespace {

using RunSequenceTest = CoreTest;

TEST_F(RunSequenceTest, WithoutAProgramRunChangesNothing) {
    for (bool hadProgram : {false, true}) {
        SCOPED_TRACE(hadProgram ? "program unloaded" : "fresh core");
        if (hadProgram) {
            load({addk(16, 1), stsf(16, SFR_OUT0), setu(16, 0, 0)});
            runSamples(3);
            EXPECT_FALSE(core.setProgram(nullptr, 0));
        }
        const float pots[6] = {1, 1, 1, 1, 1, 1};
        core.setPots(pots);
        core.pins = 0;
        core.sfr[SFR_LFO0_RATE] = 1000000;
        core.sfr[SFR_RAMP0_RATE] = 1000;
        const Snapshot before = Snapshot::of(core);
        const double scanPhase = core.potScanPhase, lfoPhase = core.lfoPhase[0];
        const uint32_t levels = core.switchLevels;
        const int32_t tapFlags = core.tapFlags, ramp0 = core.ramp[0], lastIn0 = core.lastIn[0];
        const uint32_t overflow = core.overflowFlags;
        float duty[2] = {-1, -1};
        core.readUserDuty(duty);

        const float in[4] = {0.99f, -0.99f, 0.5f, 0.25f};
        runSamples(10, in);

        EXPECT_EQ(differences(before, Snapshot::of(core)), "");
        EXPECT_EQ(core.potScanPhase, scanPhase);
        EXPECT_EQ(core.lfoPhase[0], lfoPhase);
        EXPECT_EQ(core.switchLevels, levels);
        EXPECT_EQ(core.tapFlags, tapFlags);
        EXPECT_EQ(core.ramp[0], ramp0);
        EXPECT_EQ(core.lastIn[0], lastIn0);
        EXPECT_EQ(core.overflowFlags, overflow);
        float after[2] = {-1, -1};
        core.readUserDuty(after);
        EXPECT_EQ(after[0], duty[0]);
        EXPECT_EQ(after[1], duty[1]);
    }
}

TEST_F(RunSequenceTest, InputsAreRoundedSaturatedAndStoredInIn0ToIn3) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in[4];
        int32_t expected[4];
    } cases[] = {
        {{1.0f, -1.0f, nan, 0.5f}, {kIntMax, kIntMin, 0, 0x40000000}},
        {{std::ldexp(1.0f, -32), -std::ldexp(1.0f, -32), std::ldexp(3.0f, -32), -std::ldexp(3.0f, -32)}, {1, 0, 2, -1}},
        {{2.0f, -3.0f, inf, -inf}, {kIntMax, kIntMin, kIntMax, kIntMin}},
        {{-0.5f, 0.25f, std::ldexp(1.0f, -31), -std::ldexp(1.0f, -31)}, {-0x40000000, 0x20000000, 1, -1}},
    };
    // The program copies IN0..IN3 into MREG0..MREG3 to show what it sees.
    load({ldsf(0, 0), stm(0, 0), ldsf(0, 1), stm(0, 1), ldsf(0, 2), stm(0, 2), ldsf(0, 3), stm(0, 3)});
    for (const Case& c : cases) {
        core.run(c.in);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(core.sfr[k], c.expected[k]) << k;
            EXPECT_EQ(core.lastIn[k], c.expected[k]) << k;
            EXPECT_EQ(core.mreg[k], c.expected[k]) << k;
        }
    }
    core.run(nullptr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(core.sfr[k], 0);
        EXPECT_EQ(core.lastIn[k], 0);
        EXPECT_EQ(core.mreg[k], 0);
    }
}

TEST_F(RunSequenceTest, TheDelayPointerMovesDownSoOffsetsAreDelays) {
    // Store IN0 at offset 0 and output the word at offset 5.
    load({ldsf(0, SFR_IN0), opWord(STD) | fieldRa(0) | fieldOff15(0), opWord(LDD) | fieldRa(1) | fieldOff15(5),
          stsf(1, SFR_OUT0)});
    const float impulse[4] = {0.5f, 0, 0, 0};
    for (int n = 0; n < 12; ++n) {
        core.run(n == 0 ? impulse : nullptr);
        EXPECT_EQ(core.out[0], n == 5 ? 0x40000000 : 0) << n;
        EXPECT_EQ(core.delayPtr, (32768 - (n + 1)) & 0x7FFF) << n;
    }
    EXPECT_EQ(core.delayMem[32767], 0x4000);

    core.delayPtr = 0;
    core.run(nullptr);
    EXPECT_EQ(core.delayPtr, 32767);
}

TEST_F(RunSequenceTest, SampleCounterIsReadBeforeItAdvancesAndWraps) {
    load({ldsf(0, SFR_SAMPLE_COUNT), stm(0, 0)});
    for (int n = 0; n < 5; ++n) {
        core.run(nullptr);
        EXPECT_EQ(core.mreg[0], n);
        EXPECT_EQ(core.sfr[SFR_SAMPLE_COUNT], n);
        EXPECT_EQ(core.sampleCounter, n + 1);
    }
    core.sampleCounter = kIntMax;
    core.run(nullptr);
    EXPECT_EQ(core.mreg[0], kIntMax);
    EXPECT_EQ(core.sampleCounter, kIntMin);
}

TEST_F(RunSequenceTest, NoiseStepsOncePerSampleBeforeTheProgram) {
    load({ldsf(0, SFR_NOISE), stm(0, 0)});
    core.run(nullptr);
    EXPECT_EQ(uint32_t(core.mreg[0]), 0xE124B63Au);
    EXPECT_EQ(core.noiseState, 0xE124B63Au);
    core.run(nullptr);
    EXPECT_EQ(uint32_t(core.mreg[0]), 0x8B9A74ABu);
    EXPECT_EQ(uint32_t(core.sfr[SFR_NOISE]), 0x8B9A74ABu);
}

TEST_F(RunSequenceTest, PeripheralsAreUpdatedBeforeTheProgramRuns) {
    FXCoreCore::Presets p = defaultTimingPresets();
    p.sfr[SFR_RAMP0_RATE] = 5;
    p.sfr[SFR_LFO0_RATE] = kIntMax; // one radian per sample
    p.switchDebounce = 1;
    p.tapDebounce = 1;
    core.setPresets(p);
    // Copy ramp, LFO0 sine, switch word, pin word and FLAGS into MREG0..4.
    load({ldsf(0, SFR_RAMP0), stm(0, 0), ldsf(0, SFR_LFO0_SIN), stm(0, 1), ldsf(0, SFR_SWITCHES), stm(0, 2),
          ldsf(0, SFR_PINS), stm(0, 3), mov(22, 17)});
    core.pins = 0x7F & ~(1u << 2) & ~(1u << 6); // SW2 and TAP pressed
    core.run(nullptr);
    EXPECT_EQ(core.mreg[0], 5);
    EXPECT_EQ(core.mreg[1], 1807045179);                // sin(1) in S.31 at full scale 2^31 - 1
    EXPECT_EQ(core.mreg[2], 0x1B | (1 << 12) | 0x8000); // SW2 down with its edge; pin 5 up
    EXPECT_EQ(core.mreg[3], 0x3B);
    EXPECT_EQ(core.mreg[4], 0x02); // tap pressed in this sample
}

TEST_F(RunSequenceTest, FlagsAreRebuiltAtTheStartOfEverySample) {
    // R6 <- FLAGS; FLAGS <- R5
    load({mov(6, 17), mov(17, 5)});
    core.creg[5] = 0x7777;
    core.run(nullptr);
    EXPECT_EQ(core.creg[6], 0x01); // tap released
    EXPECT_EQ(core.flags, 0x7777); // as the program left it
    core.run(nullptr);
    EXPECT_EQ(core.creg[6], 0x01); // rebuilt, not 0x7777
}

TEST_F(RunSequenceTest, OutputsKeepTheirLastWrittenValue) {
    // Write OUT0..OUT3 only in the first sample (sample counter 0).
    load({ldsf(0, SFR_SAMPLE_COUNT), opWord(JNZ) | fieldRa(0) | fieldSkip(4), stsf(1, SFR_OUT0), stsf(2, SFR_OUT1),
          stsf(3, SFR_OUT2), stsf(4, SFR_OUT3)});
    core.creg[1] = 0x40000000;
    core.creg[2] = kIntMin;
    core.creg[3] = kIntMax;
    core.creg[4] = -0x20000000;
    runSamples(5);
    const float expected[4] = {0.5f, -1.0f, 1.0f, -0.25f};
    float outs[4] = {9, 9, 9, 9};
    core.getOutputs(outs);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(core.getOutput(k), expected[k]) << k;
        EXPECT_EQ(outs[k], expected[k]) << k;
        EXPECT_EQ(core.readSFR(SFR_OUT0 + k), 0) << k;
    }
}

TEST_F(RunSequenceTest, StepDoesNoPerSampleWork) {
    load({ldsf(0, SFR_SAMPLE_COUNT), addk(16, 1), setu(16, 0, 0)});
    core.sampleCounter = 17;
    core.pins = 0;
    const Snapshot before = Snapshot::of(core);
    EXPECT_EQ(core.step(0), 1);
    EXPECT_EQ(core.step(1), 2);
    EXPECT_EQ(core.step(2), 3);
    Snapshot expected = before;
    expected.creg[0] = 17;
    expected.acc32 = 1;
    expected.userOut[0] = 1;
    EXPECT_EQ(differences(expected, Snapshot::of(core)), "");
    EXPECT_EQ(core.switchLevels, 0x3Fu);
    EXPECT_EQ(core.potScanPhase, 0.0);
    float duty[2] = {-1, -1};
    core.readUserDuty(duty);
    EXPECT_EQ(duty[0], 0.0f); // no sample ran
}

TEST_F(RunSequenceTest, StepIgnoresWhetherAProgramIsLoaded) {
    load({addk(16, 5)});
    EXPECT_FALSE(core.setProgram(nullptr, 0));
    core.acc32 = 1;
    EXPECT_EQ(core.step(0), 1);
    EXPECT_EQ(core.acc32, 6);
}

// The core always holds a valid program, the empty one until a program is
// set and again after setProgram without words: a run with `programLoaded`
// forced on executes no word, neither past the decoded words of a fresh core
// nor the words of the program that was unloaded.
TEST_F(RunSequenceTest, ForcedOnWithoutAProgramRunRunsTheEmptyProgram) {
    const float in[4] = {0.5f, 0.25f, 0.0f, 0.0f};
    {
        SCOPED_TRACE("fresh core");
        FXCoreCore fresh;
        fresh.programLoaded = true;
        const Snapshot before = Snapshot::of(fresh);
        fresh.run(in);
        const Snapshot after = Snapshot::of(fresh);
        EXPECT_EQ(after.acc32, before.acc32);
        EXPECT_TRUE(std::equal(std::begin(after.creg), std::end(after.creg), std::begin(before.creg)));
        EXPECT_TRUE(std::equal(std::begin(after.mreg), std::end(after.mreg), std::begin(before.mreg)));
        EXPECT_EQ(fresh.out[0], 0);
        EXPECT_EQ(fresh.sampleCounter, 1); // the sample itself ran
    }
    {
        SCOPED_TRACE("after unloading");
        load({addk(16, 1), stsf(16, SFR_OUT0)});
        core.run(in);
        ASSERT_EQ(core.acc32, 1);
        EXPECT_FALSE(core.setProgram(nullptr, 0));
        core.programLoaded = true;
        core.run(in);
        core.run(in);
        EXPECT_EQ(core.acc32, 1);
        EXPECT_EQ(core.out[0], 1);
    }
}

// step takes only indices of program memory: any other executes nothing and
// answers the end of program memory.
TEST_F(RunSequenceTest, StepOutsideProgramMemoryExecutesNothing) {
    load({addk(16, 1)});
    std::fill(std::begin(core.program), std::end(core.program), addk(16, 1));
    const Snapshot before = Snapshot::of(core);
    for (const int index : {-1, 1024, 1025, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(core.step(index), 1024);
        EXPECT_EQ(differences(before, Snapshot::of(core)), "");
    }
    EXPECT_EQ(core.step(1023), 1024); // the last word still runs
    EXPECT_EQ(core.acc32, 1);
}

} // namespace
} // namespace fxcore::test
