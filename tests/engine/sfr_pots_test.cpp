// The SFR map (reads and writes of every index), the output latches, and the
// pots: positions, the 2 kHz scan and the smoothing.

#include "EngineTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace fxcore::test {
namespace {

using SfrTest = CoreTest;

// The indices the write test expects writeSFR to change are 4..7, 10..15, 28..33 and 44. A write
// to any other index, in range or not, must leave the whole core as it was.
bool isWritable(int i) { return (i >= 4 && i <= 7) || (i >= 10 && i <= 15) || (i >= 28 && i <= 33) || i == 44; }

// The values -3..70 cover all 49 slots and both edges of the range. The int extremes and 1000
// check that far-off indices are rejected without wrapping.
std::vector<int> interestingIndices() {
    std::vector<int> v;
    for (int i = -3; i <= 70; ++i) v.push_back(i);
    v.push_back(kIntMin);
    v.push_back(kIntMax);
    v.push_back(1000);
    return v;
}

TEST_F(SfrTest, ReadsOfEveryIndex) {
    // Distinct values make a read from the wrong slot show up; for example, slot 10 holds 0x10A.
    for (int i = 0; i < 49; ++i) core.sfr[i] = 0x100 + i;
    core.sampleCounter = 999;
    for (int i : interestingIndices()) {
        int32_t expected = 0;
        // Slots 0..48 read back their stored value, with two exceptions: the output latches 4..7
        // read 0, and 46 reads the sample counter. Any other index reads 0.
        if (i >= 0 && i <= 48) expected = (i >= 4 && i <= 7) ? 0 : i == 46 ? 999 : 0x100 + i;
        EXPECT_EQ(core.readSFR(i), expected) << i;
    }
}

TEST_F(SfrTest, WritesOfEveryIndex) {
    for (int32_t value : {0x12345678, 40, -1}) {
        for (int i : interestingIndices()) {
            SCOPED_TRACE(::testing::Message() << "index " << i << " value " << value);
            // Resetting first keeps an earlier index's write out of this one. The slots are
            // refilled afterwards so an untouched slot is still recognisable.
            core.reset();
            for (int k = 0; k < 49; ++k) core.sfr[k] = 0x100 + k;
            Snapshot expected = Snapshot::of(core);
            if (isWritable(i)) {
                // SFRs 10..15 keep only their low five bits: 40 becomes 8, 0x12345678 becomes 0x18
                // and -1 becomes 31. Writes to 4..7 also land in out[i - 4].
                expected.sfr[i] = (i >= 10 && i <= 15) ? (value & 31) : value;
                if (i >= 4 && i <= 7) expected.out[i - 4] = value;
            }
            core.writeSFR(i, value);
            EXPECT_EQ(differences(expected, Snapshot::of(core)), "");
        }
    }
}

TEST_F(SfrTest, OutputLatchesReadAsZeroButReachGetOutput) {
    core.writeSFR(12, 40);
    EXPECT_EQ(core.readSFR(12), 8);
    core.writeSFR(5, 0x40000000);
    EXPECT_EQ(core.readSFR(5), 0);
    // out[1] holds 2^30, and 2^30 / 2^31 = 0.5.
    EXPECT_EQ(core.getOutput(1), 0.5f);
    // Only outputs 0..3 exist; any other index gives 0.
    for (int i : {4, -1, 100, kIntMin}) EXPECT_EQ(core.getOutput(i), 0.0f) << i;
    const float before = core.getOutput(1);
    core.writeSFR(60, 0x7FFFFFFF);
    EXPECT_EQ(core.getOutput(1), before);
}

TEST_F(SfrTest, OutputConversionIsExactInDoubleThenRoundedToFloat) {
    struct Case {
        int32_t out;
        float expected;
    } cases[] = {
        {kIntMin, -1.0f},
        {kIntMax, 1.0f},
        {0x40000000, 0.5f},
        {1, std::ldexp(1.0f, -31)},
        {-1, -std::ldexp(1.0f, -31)},
        {0x12345678, float(double(0x12345678) / 2147483648.0)},
    };
    // Each latch is divided by 2^31 in double and only then rounded to float. kIntMax gives
    // 0.99999999953..., which rounds to 1.0f, while 1 gives exactly 2^-31.
    for (const Case& c : cases) {
        core.out[2] = c.out;
        EXPECT_EQ(core.getOutput(2), c.expected) << c.out;
    }
}

TEST_F(SfrTest, Sfr48HoldsItsPresetValue) {
    FXCoreCore::Presets p = defaultTimingPresets();
    p.sfr[48] = 0x4848;
    core.setPresets(p);
    load({kNop});
    // Three samples of a program that does nothing must leave SFR 48 at its preset.
    runSamples(3);
    EXPECT_EQ(core.readSFR(48), 0x4848);
}

// ---- Pots ------------------------------------------------------------------

class PotTest : public CoreTest {
protected:
    // Loads a program that does nothing, with these smoothing shifts for
    // POT0, POT1, ... (SFR 10 on) and the other pots' shifts at 0.
    void withShifts(const std::vector<int32_t>& shifts) {
        FXCoreCore::Presets p = defaultTimingPresets();
        int pot = 0;
        // The shifts fill consecutive SFRs from SFR_POT0_SHIFT, so entry k sets pot k's shift.
        for (int32_t shift : shifts) p.sfr[SFR_POT0_SHIFT + pot++] = shift;
        core.setPresets(p);
        load({kNop});
    }
};

// A position is floor(in × 4096) clamped to 0..4095, and NaN gives 0. For example, 0.9997 gives
// 4094.77 → 4094, 0.00024 gives 0.98 → 0, and 1.0 and 2.0 give 4096 and 8192, which clamp to 4095.
TEST_F(PotTest, PositionsAreClampedAndScaledTo12Bits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int32_t position;
    } cases[] = {
        {1.0f, 4095}, {0.99999f, 4095}, {0.5f, 2048}, {0.0f, 0},        {-0.3f, 0},    {nan, 0},
        {2.0f, 4095}, {inf, 4095},      {-inf, 0},    {1.0f / 4096, 1}, {0.00024f, 0}, {0.9997f, 4094},
    };
    for (const Case& c : cases) {
        const float six[6] = {c.in, c.in, c.in, c.in, c.in, c.in};
        core.setPots(six);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(core.potPosition[k], c.position) << c.in;
        // Pot 3 is moved away and then back with setPot, which checks that setPot converts exactly
        // as setPots does.
        core.setPots(six);
        core.setPot(3, 0.25f);
        EXPECT_EQ(core.potPosition[3], 1024);
        core.setPot(3, c.in);
        EXPECT_EQ(core.potPosition[3], c.position) << c.in;
    }
}

TEST_F(PotTest, SetPotIgnoresIndicesOutsideTheSix) {
    // A fresh core's positions are all 0, so a stray write from an out-of-range index would show
    // up as 4095.
    for (int i : {-1, 6, 100, kIntMin}) core.setPot(i, 1.0f);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(core.potPosition[k], 0);
    const float mix[6] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.125f};
    core.setPots(mix);
    const int32_t expected[6] = {0, 1024, 2048, 3072, 4095, 512};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(core.potPosition[k], expected[k]);
}

TEST_F(PotTest, ScanLatchesOnThe24thSampleAt48kHz) {
    load({kNop});
    const float pots[6] = {1.0f, 0.5f, 0, 0, 0, 0};
    core.setPots(pots);
    // At 48 kHz a 2 kHz scan is 48000 / 2000 = 24 samples, so samples 1..23 leave both values at
    // 0.
    for (int n = 1; n <= 23; ++n) {
        core.run(nullptr);
        ASSERT_EQ(core.sfr[SFR_POT0_RAW], 0) << n;
        ASSERT_EQ(core.sfr[SFR_POT0_SMOOTH], 0) << n;
    }
    core.run(nullptr);
    // The raw SFR holds the 12-bit position shifted left by 19: 4095 << 19 = 0x7FF80000, and
    // POT1's 2048 << 19 = 0x40000000.
    EXPECT_EQ(core.sfr[SFR_POT0_RAW], 0x7FF80000);
    EXPECT_EQ(core.sfr[SFR_POT0_RAW + 1], 0x40000000);
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0x7FF80000); // shift 0 follows at once
    EXPECT_EQ(core.potLatched[0], 4095);

    // The next latch comes 24 samples later.
    const float zero[6] = {};
    core.setPots(zero);
    // The pots dropped to 0 just after the latch, but the raw value holds until the 24th sample
    // after it.
    runSamples(23);
    EXPECT_EQ(core.sfr[SFR_POT0_RAW], 0x7FF80000);
    core.run(nullptr);
    EXPECT_EQ(core.sfr[SFR_POT0_RAW], 0);
}

// Feeds a new position before every sample and records the samples (counted
// from 1) at which a new one was latched.
std::vector<int> latchSamples(FXCoreCore& core, int samples) {
    std::vector<int> latched;
    for (int n = 1; n <= samples; ++n) {
        // Positions cycle through 1..4000, so consecutive samples always differ and none is 0, and
        // every latch, even the first, changes the raw SFR. position / 4096 is exact in float, so
        // floor returns the position.
        const int position = n % 4000 + 1;
        core.setPot(0, float(position) / 4096.0f);
        const int32_t before = core.sfr[SFR_POT0_RAW];
        core.run(nullptr);
        const int32_t after = core.sfr[SFR_POT0_RAW];
        if (after != before) {
            EXPECT_EQ(after, position << 19) << n;
            latched.push_back(n);
        }
    }
    return latched;
}

TEST_F(PotTest, ScanAt44100HzAlternates22And23Samples) {
    core.sampleRate = 44100.0;
    load({kNop});
    const std::vector<int> latched = latchSamples(core, 4410);
    // At 44100 Hz there are 44100 / 2000 = 22.05 samples per scan, so 4410 samples hold exactly
    // 200 scans. Their gaps are mostly 22 with an occasional 23.
    ASSERT_EQ(latched.size(), 200u);
    EXPECT_EQ(latched[0], 23);
    EXPECT_EQ(latched[1], 45);
    int long23 = 0;
    for (size_t i = 1; i < latched.size(); ++i) {
        const int gap = latched[i] - latched[i - 1];
        EXPECT_TRUE(gap == 22 || gap == 23) << i << ": " << gap;
        long23 += gap == 23;
    }
    EXPECT_EQ(long23, 9); // 4410 samples = 10 x 23 + 190 x 22, the first interval counted apart
    EXPECT_EQ(latched.back(), 4410);
}

TEST_F(PotTest, ScanAt96kHzEvery48Samples) {
    core.sampleRate = 96000.0;
    load({kNop});
    // At 96 kHz there are 96000 / 2000 = 48 samples per scan, so 480 samples latch at 48, 96, ...,
    // 480.
    const std::vector<int> latched = latchSamples(core, 480);
    ASSERT_EQ(latched.size(), 10u);
    for (size_t i = 0; i < latched.size(); ++i) EXPECT_EQ(latched[i], int(48 * (i + 1)));
}

TEST_F(PotTest, SmoothingApproachesTheLatchedValueWithoutOvershoot) {
    withShifts({10});
    const float pots[6] = {1.0f, 0, 0, 0, 0, 0};
    core.setPots(pots);
    // Each sample adds (raw - smoothed) >> 10. At the latch in sample 24 the value starts from 0,
    // giving 0x7FF80000 >> 10.
    runSamples(24);
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0x7FF80000 >> 10);
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0x1FFE00);
    core.run(nullptr); // smoothing runs on every sample, not only at a latch
    const int32_t second = 0x1FFE00 + ((0x7FF80000 - 0x1FFE00) >> 10);
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], second);

    int32_t previous = second;
    // Each step adds a non-negative part of the remaining gap, never more than the gap itself, so
    // the value rises monotonically and cannot pass the target.
    for (int n = 0; n < 20000; ++n) {
        core.run(nullptr);
        const int32_t v = core.sfr[SFR_POT0_SMOOTH];
        ASSERT_GE(v, previous);
        ASSERT_LE(v, 0x7FF80000);
        previous = v;
    }
    // It stops within 2^10 of the target, where the shifted difference is 0.
    EXPECT_GT(previous, 0x7FF80000 - 1024);
    EXPECT_EQ(core.potSmoothed[0], previous);
}

TEST_F(PotTest, EachPotHasItsOwnShiftTakenModulo32) {
    const std::vector<int32_t> shifts = {0, 1, 5, 33, 31, 12}; // 33 acts as 1
    withShifts(shifts);
    const float pots[6] = {1, 1, 1, 1, 1, 1};
    core.setPots(pots);
    runSamples(24);
    // Only the low five bits of a shift count, so 33 acts as 1 and 31 turns 0x7FF80000 into 0. One
    // step from 0 leaves 0x7FF80000 >> shift; shift 5 gives 0x3FFC000.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH + k], 0x7FF80000 >> (shifts[size_t(k)] & 31)) << k;
}

TEST_F(PotTest, SmoothingStepsAreFlooredBothWays) {
    withShifts({1});
    const float one[6] = {1, 0, 0, 0, 0, 0};
    core.setPots(one);
    // Samples 24..120 give 97 halving steps, well beyond the roughly 31 that shrink the gap to 1.
    runSamples(120); // five scans
    // Upward the floored half-step stalls one below the target.
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0x7FF7FFFF);

    const float zero[6] = {};
    core.setPots(zero);
    // 120 is a multiple of 24, so the next latch is the 24th sample from here, and the stalled
    // value holds until then.
    runSamples(23);
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0x7FF7FFFF);
    core.run(nullptr);
    // Downward: 0x7FF7FFFF + (-0x7FF7FFFF >> 1) = 0x7FF7FFFF - 0x3FFC0000.
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0x3FFBFFFF);
    // Downward the arithmetic shift floors toward minus infinity, so a gap of -1 still steps by -1
    // and the value lands on 0.
    runSamples(40);
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0); // and it reaches the bottom exactly
}

TEST_F(PotTest, ResetClearsPositionsSoPotsReadZeroUntilTheNextSetPots) {
    load({kNop});
    const float pots[6] = {1, 1, 1, 1, 1, 1};
    core.setPots(pots);
    runSamples(30);
    EXPECT_EQ(core.sfr[SFR_POT0_RAW], 0x7FF80000);
    // After reset the positions are 0, so the scan in the next 30 samples latches 0, and shift 0
    // makes the smoothed value follow at once.
    core.reset();
    runSamples(30);
    EXPECT_EQ(core.sfr[SFR_POT0_RAW], 0);
    EXPECT_EQ(core.sfr[SFR_POT0_SMOOTH], 0);
}

} // namespace
} // namespace fxcore::test
