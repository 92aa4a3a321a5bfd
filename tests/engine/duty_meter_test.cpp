// The user-output duty meter: exact fractions since the previous read, the
// repeat without new samples, resets, and a reader on another thread.

#include "EngineTestSupport.h"

#include <atomic>
#include <thread>

namespace fxcore::test {
namespace {

struct Duty {
    float d0, d1;
};

Duty read(FXCoreCore& core) {
    float d[2] = {-1.0f, -1.0f};
    core.readUserDuty(d);
    return {d[0], d[1]};
}

// USER0 follows bit 0 and USER1 bit 4 of the sample counter.
const std::initializer_list<uint32_t> kPatternProgram = {ldsf(0, SFR_SAMPLE_COUNT), setu(0, 0, 0), setu(0, 1, 4)};

using DutyMeterTest = CoreTest;

TEST_F(DutyMeterTest, ReturnsTheFractionOfSamplesSinceThePreviousRead) {
    load(kPatternProgram);
    struct Step {
        int samples;
        float d0, d1;
    } steps[] = {
        {10, 5.0f / 10.0f, 0.0f},           // samples 0..9
        {10, 5.0f / 10.0f, 4.0f / 10.0f},   // 10..19: USER1 on from 16
        {7, 3.0f / 7.0f, 1.0f},             // 20..26
        {1, 1.0f, 1.0f},                    // 27
        {1, 0.0f, 1.0f},                    // 28
        {40, 20.0f / 40.0f, 19.0f / 40.0f}, // 29..68: USER1 on at 29..31 and 48..63
    };
    for (const Step& s : steps) {
        runSamples(s.samples);
        const Duty d = read(core);
        EXPECT_EQ(d.d0, s.d0) << s.samples;
        EXPECT_EQ(d.d1, s.d1) << s.samples;
    }
}

TEST_F(DutyMeterTest, CountsTheOutputsAsTheProgramLeftThemInEachSample) {
    // The program switches USER0 on in every sample: the sample itself counts.
    load({opWord(LDHK) | fieldRa(0) | fieldK16(1), setu(0, 0, 16)});
    core.run(nullptr);
    const Duty d = read(core);
    EXPECT_EQ(d.d0, 1.0f);
    EXPECT_EQ(d.d1, 0.0f);
}

TEST_F(DutyMeterTest, WithoutNewSamplesTheSamePairComesBack) {
    load(kPatternProgram);
    runSamples(20);
    const Duty first = read(core);
    EXPECT_EQ(first.d0, 0.5f);
    EXPECT_EQ(first.d1, 0.2f);
    for (int i = 0; i < 3; ++i) {
        const Duty again = read(core);
        EXPECT_EQ(again.d0, first.d0);
        EXPECT_EQ(again.d1, first.d1);
    }
}

TEST_F(DutyMeterTest, AfterAResetAndBeforeAnySampleItReturnsZero) {
    FXCoreCore::Presets p = defaultTimingPresets();
    p.userInit[0] = 1;
    p.userInit[1] = 1;
    core.setPresets(p);
    load({kNop});
    EXPECT_EQ(read(core).d0, 0.0f); // loaded, nothing run yet

    runSamples(10);
    EXPECT_EQ(read(core).d0, 1.0f);
    core.reset();
    const Duty afterReset = read(core);
    EXPECT_EQ(afterReset.d0, 0.0f);
    EXPECT_EQ(afterReset.d1, 0.0f);
    EXPECT_EQ(read(core).d0, 0.0f);

    // Samples before the reset that were never read are gone too.
    runSamples(10);
    core.reset();
    core.userOut[0] = 0;
    runSamples(4);
    const Duty fresh = read(core);
    EXPECT_EQ(fresh.d0, 0.0f);
    EXPECT_EQ(fresh.d1, 1.0f);
}

TEST_F(DutyMeterTest, FreshCoreReturnsZero) {
    const Duty d = read(core);
    EXPECT_EQ(d.d0, 0.0f);
    EXPECT_EQ(d.d1, 0.0f);
}

TEST_F(DutyMeterTest, TotalsBeyond32BitsStillGiveExactFractions) {
    load({kNop});
    read(core); // takes in the reset of the load
    core.userOut[0] = 1;
    core.userOut[1] = 0;
    // As if 2^40 samples had run and been read already.
    const uint64_t many = uint64_t(1) << 40;
    core.dutyCount.store(many);
    core.dutySum[0].store(many / 2);
    core.dutySum[1].store(many / 4);
    core.dutyReadCount = many;
    core.dutyReadSum[0] = many / 2;
    core.dutyReadSum[1] = many / 4;
    runSamples(10);
    const Duty d = read(core);
    EXPECT_EQ(d.d0, 1.0f);
    EXPECT_EQ(d.d1, 0.0f);
}

// The audio thread runs a program that toggles both user outputs together on
// every sample (and, in the second case, resets now and then) while this
// thread reads the meter as fast as it can. Every pair read must be in 0..1
// and equal: a torn read would mix sums or counts of different moments.
void hammer(bool withResets) {
    auto holder = std::make_unique<FXCoreCore>();
    FXCoreCore& core = *holder;
    const uint32_t program[] = {ldsf(0, SFR_SAMPLE_COUNT), setu(0, 0, 0), setu(0, 1, 0)};
    ASSERT_TRUE(core.setProgram(program, 3));

    std::atomic<bool> readerReady{false};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        while (!readerReady.load()) std::this_thread::yield();
        for (int n = 1; n <= 200000; ++n) {
            core.run(nullptr);
            if (withResets && n % 20000 == 0) core.reset();
        }
        done.store(true);
    });

    long reads = 0, outOfRange = 0, unequal = 0;
    readerReady.store(true);
    while (!done.load()) {
        float d[2];
        core.readUserDuty(d);
        ++reads;
        if (!(d[0] >= 0.0f && d[0] <= 1.0f && d[1] >= 0.0f && d[1] <= 1.0f)) ++outOfRange;
        if (d[0] != d[1]) ++unequal;
    }
    audio.join();

    EXPECT_GT(reads, 0);
    EXPECT_EQ(outOfRange, 0);
    EXPECT_EQ(unequal, 0);
    // With the audio thread finished, the next stretch reads as a plain fraction.
    float d[2];
    core.readUserDuty(d);
    core.run(nullptr);
    core.run(nullptr);
    core.readUserDuty(d);
    EXPECT_EQ(d[0], 0.5f);
    EXPECT_EQ(d[1], 0.5f);
}

TEST(DutyMeterConcurrency, ReaderOnAnotherThreadNeverSeesATornPair) { hammer(false); }

TEST(DutyMeterConcurrency, ReaderOnAnotherThreadAcrossResets) { hammer(true); }

} // namespace
} // namespace fxcore::test
