// Construction, reset, presets and program loading.

#include "EngineTestSupport.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace fxcore::test {
namespace {

using LifecycleTest = CoreTest;

// Scans all kDelayWords words of delay memory; reset must leave every one of them at zero.
bool allDelayWordsZero(const FXCoreCore& core) {
    return std::all_of(core.delayMem.get(), core.delayMem.get() + FXCoreCore::kDelayWords,
                       [](int16_t w) { return w == 0; });
}

// Presets with a distinct value in every field, to see where each one lands.
FXCoreCore::Presets distinctPresets() {
    // Each field gets a value no other field uses: creg 1000..1015, mreg -2000..-2127, sfr
    // 3000..3048. A value found in a live register therefore names the preset array and index it
    // came from.
    FXCoreCore::Presets p{};
    for (int i = 0; i < 16; ++i) p.creg[i] = 1000 + i;
    for (int i = 0; i < 128; ++i) p.mreg[i] = -2000 - i;
    for (int i = 0; i < 49; ++i) p.sfr[i] = 3000 + i;
    // The pair {0, -7} exercises the rule that any non-zero userInit turns its output on. After a
    // reset, userOut must read {0, 1}.
    p.userInit[0] = 0;
    p.userInit[1] = -7;
    // The timing fields expectResetState does not check still get distinct values, so the byte
    // comparisons of the stored presets cover them.
    p.tapLongPress = 11;
    p.tapDebounce = 12;
    p.switchDebounce = 13;
    p.extraTiming0 = 14;
    p.extraTiming1 = 15;
    return p;
}

// Disturbs every member that the reset body restores.
void disturb(FXCoreCore& core) {
    // Every value differs from its reset value. pins, switchLevels and tapLevel are set to 0
    // because reset sets them to 0x7F, 0x3F and 1.
    std::fill(std::begin(core.creg), std::end(core.creg), 77);
    core.acc32 = 1;
    core.flags = 2;
    std::fill(std::begin(core.mreg), std::end(core.mreg), 78);
    std::fill(std::begin(core.sfr), std::end(core.sfr), 79);
    std::fill(core.delayMem.get(), core.delayMem.get() + FXCoreCore::kDelayWords, int16_t(5));
    core.acc64 = 3;
    core.delayPtr = 4;
    core.sampleCounter = 5;
    core.userOut[0] = core.userOut[1] = 1;
    std::fill(std::begin(core.switchDebounceCount), std::end(core.switchDebounceCount), 6);
    std::fill(std::begin(core.potLatched), std::end(core.potLatched), 7);
    std::fill(std::begin(core.potPosition), std::end(core.potPosition), 8);
    std::fill(std::begin(core.potSmoothed), std::end(core.potSmoothed), 9);
    core.potScanPhase = 10.0;
    std::fill(std::begin(core.lfoPhase), std::end(core.lfoPhase), 1.5);
    core.ramp[0] = core.ramp[1] = 11;
    core.pins = 0;
    core.switchLevels = 0;
    core.switchEdges = 0x7FE0;
    core.tapLevel = 0;
    core.tapDebounceCount = 12;
    core.tapTimer = 13;
    core.tapArmed = 1;
    core.tapInterval = 14;
    core.tapFlags = 0x3F;
    core.overflowFlags = 0xFF00;
    std::fill(std::begin(core.lastIn), std::end(core.lastIn), 15);
    std::fill(std::begin(core.out), std::end(core.out), 16);
    // sampleRate and noiseState are disturbed as well. The tests then expect reset and setProgram
    // to leave them as they are.
    core.sampleRate = 44100.0;
    core.noiseState = 0x12345678;
}

// Works out the reset state from core.presets. creg, mreg and sfr are copies of the presets.
// Accumulators, counters, pot, LFO, ramp, tap and overflow state are zero. userOut follows
// userInit. sampleRate, noiseState and the program are not checked here.
void expectResetState(const FXCoreCore& core) {
    const FXCoreCore::Presets& p = core.presets;
    EXPECT_TRUE(std::equal(std::begin(p.creg), std::end(p.creg), core.creg));
    EXPECT_EQ(core.acc32, 0);
    EXPECT_EQ(core.flags, 0);
    EXPECT_TRUE(std::equal(std::begin(p.mreg), std::end(p.mreg), core.mreg));
    EXPECT_TRUE(std::equal(std::begin(p.sfr), std::end(p.sfr), core.sfr));
    EXPECT_TRUE(allDelayWordsZero(core));
    EXPECT_EQ(core.acc64, 0);
    EXPECT_EQ(core.delayPtr, 0);
    EXPECT_EQ(core.sampleCounter, 0);
    // For example, userInit {0, -7} gives userOut {0, 1}, and userInit {5, 0} gives {1, 0}.
    for (int k = 0; k < 2; ++k) EXPECT_EQ(core.userOut[k], p.userInit[k] != 0 ? 1 : 0) << k;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(core.switchDebounceCount[i], 0);
        EXPECT_EQ(core.potLatched[i], 0);
        EXPECT_EQ(core.potPosition[i], 0);
        EXPECT_EQ(core.potSmoothed[i], 0);
    }
    EXPECT_EQ(core.potScanPhase, 0.0);
    for (double ph : core.lfoPhase) EXPECT_EQ(ph, 0.0);
    EXPECT_EQ(core.ramp[0], 0);
    EXPECT_EQ(core.ramp[1], 0);
    // Elsewhere a cleared pin bit means pressed, so these all-set words mean nothing is pressed
    // after a reset.
    EXPECT_EQ(core.pins, 0x7Fu);
    EXPECT_EQ(core.switchLevels, 0x3Fu);
    EXPECT_EQ(core.switchEdges, 0u);
    EXPECT_EQ(core.tapLevel, 1);
    EXPECT_EQ(core.tapDebounceCount, 0);
    EXPECT_EQ(core.tapTimer, 0);
    EXPECT_EQ(core.tapArmed, 0);
    EXPECT_EQ(core.tapInterval, 0);
    EXPECT_EQ(core.tapFlags, 0);
    EXPECT_EQ(core.overflowFlags, 0u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(core.lastIn[k], 0);
        EXPECT_EQ(core.out[k], 0);
    }
}

// A new core has no program, zeroed program memory and zero presets except the timings. The final
// check shows construction ends in the same state a reset gives.
TEST_F(LifecycleTest, FreshCoreHoldsNoProgramAndDefaultTimings) {
    EXPECT_FALSE(core.programLoaded);
    EXPECT_EQ(core.programLength, 0);
    EXPECT_TRUE(std::all_of(std::begin(core.program), std::end(core.program), [](uint32_t w) { return w == 0; }));
    EXPECT_EQ(core.sampleRate, 48000.0);
    EXPECT_EQ(core.pins, 0x7Fu);
    EXPECT_EQ(core.noiseState, 0x2545F491u);
    EXPECT_TRUE(std::all_of(std::begin(core.sfr), std::end(core.sfr), [](int32_t v) { return v == 0; }));

    const FXCoreCore::Presets& p = core.presets;
    EXPECT_TRUE(std::all_of(std::begin(p.creg), std::end(p.creg), [](int32_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(p.mreg), std::end(p.mreg), [](int32_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(p.sfr), std::end(p.sfr), [](int32_t v) { return v == 0; }));
    EXPECT_EQ(p.userInit[0], 0);
    EXPECT_EQ(p.userInit[1], 0);
    EXPECT_EQ(p.tapLongPress, 36000);
    EXPECT_EQ(p.tapDebounce, 480);
    EXPECT_EQ(p.switchDebounce, 480);
    EXPECT_EQ(p.extraTiming0, 2400);
    EXPECT_EQ(p.extraTiming1, 960);
    expectResetState(core);
}

TEST_F(LifecycleTest, SetProgramWithoutWordsUnloadsButKeepsEverythingElse) {
    // Loads a program and changes some run state first. This shows that a failed setProgram leaves
    // that state as it was.
    load({addk(16, 1), addk(16, 2)});
    core.creg[3] = 42;
    core.delayMem[100] = 9;
    core.sampleCounter = 5;

    const uint32_t word = addk(16, 3);
    struct Case {
        const char* label;
        const uint32_t* words;
        size_t count;
    } cases[] = {{"null pointer", nullptr, 4}, {"zero count", &word, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Failure clears programLoaded and programLength. The old words stay in program memory,
        // and the run state is not reset, unlike after a successful load.
        EXPECT_FALSE(core.setProgram(c.words, c.count));
        EXPECT_FALSE(core.programLoaded);
        EXPECT_EQ(core.programLength, 0);
        EXPECT_EQ(core.program[0], addk(16, 1));
        EXPECT_EQ(core.program[1], addk(16, 2));
        EXPECT_EQ(core.creg[3], 42);
        EXPECT_EQ(core.delayMem[100], 9);
        EXPECT_EQ(core.sampleCounter, 5);
    }
}

TEST_F(LifecycleTest, SetProgramCutsAt1024WordsAndClearsTheRest) {
    // iota fills the words with 1..1500, so program[i] == i + 1 shows where each word landed.
    // program[1023] holding 1024 shows the words past 1024 were dropped, and the load still
    // succeeds.
    std::vector<uint32_t> words(1500);
    std::iota(words.begin(), words.end(), 1u);
    EXPECT_TRUE(core.setProgram(words.data(), words.size()));
    EXPECT_TRUE(core.programLoaded);
    EXPECT_EQ(core.programLength, 1024);
    EXPECT_EQ(core.program[1023], 1024u);

    // A shorter load after the 1500-word one must zero indices 3..1023. Otherwise old words would
    // be left behind.
    const uint32_t three[] = {7, 8, 9};
    EXPECT_TRUE(core.setProgram(three, 3));
    EXPECT_EQ(core.programLength, 3);
    EXPECT_EQ(core.program[0], 7u);
    EXPECT_EQ(core.program[2], 9u);
    // ASSERT stops at the first stale word instead of reporting up to 1021 failures.
    for (int i = 3; i < 1024; ++i) ASSERT_EQ(core.program[i], 0u) << i;
}

TEST_F(LifecycleTest, SetProgramRestartsTheRunStateFromThePresets) {
    // The presets are stored before the disturbance, so the successful load must restart from
    // them.
    core.setPresets(distinctPresets());
    disturb(core);
    load({kNop});
    EXPECT_TRUE(core.programLoaded);
    expectResetState(core);
    EXPECT_EQ(core.sampleRate, 44100.0);
    EXPECT_EQ(core.noiseState, 0x12345678u);
}

TEST_F(LifecycleTest, SetPresetsStoresACopyAndRestartsTheLoadedProgram) {
    // The program is loaded before setPresets. setPresets must then restart the program and keep
    // it loaded.
    load({kNop, kNop});
    const FXCoreCore::Presets p = distinctPresets();
    disturb(core);
    core.setPresets(p);
    EXPECT_TRUE(core.programLoaded);
    EXPECT_EQ(core.programLength, 2);
    // A byte comparison with the local p shows the core holds an identical copy of its own.
    EXPECT_EQ(0, std::memcmp(&core.presets, &p, sizeof p));
    // Spot-checks the first creg, the last mreg (-2000 - 127) and the last sfr (3000 + 48).
    EXPECT_EQ(core.creg[0], 1000);
    EXPECT_EQ(core.mreg[127], -2127);
    EXPECT_EQ(core.sfr[48], 3048);
    EXPECT_EQ(core.userOut[0], 0);
    EXPECT_EQ(core.userOut[1], 1);
    expectResetState(core);
}

TEST_F(LifecycleTest, NonZeroUserInitMeansOn) {
    FXCoreCore::Presets p = defaultTimingPresets();
    p.userInit[0] = 5;
    p.userInit[1] = 0;
    core.setPresets(p);
    EXPECT_EQ(core.userOut[0], 1);
    EXPECT_EQ(core.userOut[1], 0);
}

TEST_F(LifecycleTest, ResetKeepsProgramPresetsSampleRateAndNoise) {
    core.setPresets(distinctPresets());
    load({addk(16, 1)});
    disturb(core);
    // Copies the presets so the check after reset compares against an independent value, not the
    // same object.
    const FXCoreCore::Presets before = core.presets;
    core.reset();
    EXPECT_TRUE(core.programLoaded);
    EXPECT_EQ(core.programLength, 1);
    EXPECT_EQ(core.program[0], addk(16, 1));
    EXPECT_EQ(0, std::memcmp(&core.presets, &before, sizeof before));
    EXPECT_EQ(core.sampleRate, 44100.0);
    EXPECT_EQ(core.noiseState, 0x12345678u);
    expectResetState(core);
}

TEST_F(LifecycleTest, ResetRestartsARunningProgram) {
    // Each sample adds 1 to register 16 and stores it into mreg[5]. Three samples leave 3. After
    // the reset, one sample gives 1, not 4, because reset zeroes acc32 and restores mreg from the
    // presets.
    load({addk(16, 1), stm(16, 5)});
    runSamples(3);
    EXPECT_EQ(core.mreg[5], 3); // ACC32 carries over from sample to sample
    core.reset();
    EXPECT_EQ(core.mreg[5], 0);
    EXPECT_EQ(core.sampleCounter, 0);
    runSamples(1);
    EXPECT_EQ(core.mreg[5], 1);
}

} // namespace
} // namespace fxcore::test
