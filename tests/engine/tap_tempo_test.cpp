// Tap tempo: the debounced tap pin, its status bits in FLAGS, tap pairs and
// the measured period (SFR 45), the maximum interval (SFR 44), long presses,
// and counters that stop at the largest int32 value.

#include "EngineTestSupport.h"

#include <vector>

namespace fxcore::test {
namespace {

constexpr uint32_t kTapPressed = 0x7F & ~0x40u;
constexpr uint32_t kTapReleased = 0x7F;

class TapTest : public CoreTest {
protected:
    void SetUp() override { configure(0); }

    void configure(int32_t tapMax, int32_t longPress = 36000, int32_t debounce = 480) {
        FXCoreCore::Presets p = defaultTimingPresets();
        p.sfr[SFR_TAP_MAX] = tapMax;
        p.sfr[SFR_TAP_PERIOD] = -7; // the preset period, kept until a pair completes
        p.tapLongPress = longPress;
        p.tapDebounce = debounce;
        core.setPresets(p);
        load({kNop});
        flagsSeen.clear();
        periodSeen.clear();
    }

    // Runs n samples with the tap pin held or released, recording FLAGS and
    // SFR 45 of each sample.
    void hold(bool pressed, int n) {
        for (int i = 0; i < n; ++i) {
            core.pins = pressed ? kTapPressed : kTapReleased;
            core.run(nullptr);
            ASSERT_EQ(core.tapFlags, core.flags) << flagsSeen.size();
            flagsSeen.push_back(core.flags);
            periodSeen.push_back(core.sfr[SFR_TAP_PERIOD]);
        }
    }

    // Every sample in [from, to) showed these flags.
    void expectFlags(int from, int to, int32_t value) {
        for (int n = from; n < to; ++n) ASSERT_EQ(flagsSeen.at(n), value) << "sample " << n;
    }

    std::vector<int32_t> flagsSeen;
    std::vector<int32_t> periodSeen;
};

TEST_F(TapTest, TwoTaps24000SamplesApartMeasure24000) {
    for (int32_t tapMax : {0, 24000, 32767, 100000}) {
        SCOPED_TRACE(tapMax);
        configure(tapMax);
        hold(true, 1000);   // raw press at 0, taken at 479
        hold(false, 23000); // raw release at 1000, taken at 1479
        hold(true, 1000);   // raw press at 24000, taken at 24479
        hold(false, 5000);  // raw release at 25000, taken at 25479
        expectFlags(0, 479, 0x01);
        expectFlags(479, 480, 0x02);
        expectFlags(480, 1479, 0x00);
        expectFlags(1479, 1480, 0x05);
        expectFlags(1480, 24479, 0x01);
        expectFlags(24479, 24480, 0x2A);
        expectFlags(24480, 25479, 0x00);
        expectFlags(25479, 25480, 0x05);
        expectFlags(25480, 30000, 0x01);
        EXPECT_EQ(periodSeen[24478], -7);
        EXPECT_EQ(periodSeen[24479], 24000);
        EXPECT_EQ(periodSeen[29999], 24000);
        EXPECT_EQ(core.tapArmed, 0);
    }
}

// With a maximum interval M (SFR 44) the longest period measured is M
// samples: a pair whose second press comes later is abandoned, and that press
// arms a new pair. A negative M compares as a very large unsigned one.
TEST_F(TapTest, TheMaximumIntervalIsTheLongestMeasurablePeriod) {
    struct Case {
        int32_t tapMax;
        int apart;      // samples from the first press to the second
        int32_t flags;  // in the second press's debounced sample
        int32_t period; // SFR 45 in that sample
        int thenApart;  // a third press this many samples later, or 0
    } cases[] = {
        {32767, 32767, 0x2A, 32767, 0},
        {32767, 32768, 0x02, -7, 10000}, // one sample too late: the third press completes the new pair
        {-1, 40000, 0x2A, 40000, 0},
        {kIntMin, 40000, 0x2A, 40000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "maximum " << c.tapMax << ", presses " << c.apart << " apart");
        configure(c.tapMax);
        // Presses of 500 samples, each taken 479 samples after it begins.
        hold(true, 500);
        hold(false, c.apart - 500);
        hold(true, 500);
        EXPECT_EQ(flagsSeen[479 + c.apart], c.flags);
        EXPECT_EQ(periodSeen[479 + c.apart], c.period);
        if (c.thenApart > 0) {
            hold(false, c.thenApart - 500);
            hold(true, 500);
            EXPECT_EQ(flagsSeen[479 + c.apart + c.thenApart], 0x2A);
            EXPECT_EQ(periodSeen[479 + c.apart + c.thenApart], c.thenApart);
        }
    }
}

TEST_F(TapTest, ALongFirstPressDoesNotCountAsATap) {
    configure(0);
    hold(true, 40000);  // taken at 479; long from its 36000th sample, 36478
    hold(false, 10000); // release taken at 40479
    hold(true, 1000);   // raw press at 50000, taken at 50479
    hold(false, 9000);
    hold(true, 1000); // raw press at 60000, taken at 60479
    expectFlags(479, 480, 0x02);
    expectFlags(480, 36478, 0x00);
    expectFlags(36478, 40479, 0x10);
    expectFlags(40479, 40480, 0x05);
    expectFlags(40480, 50479, 0x01);
    expectFlags(50479, 50480, 0x02); // the long press disarmed the pair
    expectFlags(60479, 60480, 0x2A);
    EXPECT_EQ(periodSeen[60479], 10000);
}

TEST_F(TapTest, LongPressOfAtMostOneSampleShowsOnThePressItself) {
    for (int32_t longPress : {1, 0}) {
        SCOPED_TRACE(longPress);
        configure(0, longPress, 1);
        hold(true, 3);
        expectFlags(0, 1, 0x12);
        expectFlags(1, 3, 0x10);
        hold(false, 2);
        expectFlags(3, 4, 0x05);
        expectFlags(4, 5, 0x01);
        EXPECT_EQ(core.tapArmed, 0); // every press was long
        // A pair completed by a press that is long at once.
        core.tapArmed = 1;
        core.tapInterval = 100;
        hold(true, 1);
        expectFlags(5, 6, 0x3A);
        EXPECT_EQ(periodSeen[5], 100);
    }
}

TEST_F(TapTest, APressIsLongFromExactlyTapLongPressSamples) {
    // Debounce 1: the press is taken in the sample the pin goes down and the
    // release in the sample it comes up.
    configure(0, 100, 1);
    hold(true, 100); // samples 0..99: the tap timer reaches 100 at sample 99
    expectFlags(0, 1, 0x02);
    expectFlags(1, 99, 0x00);
    expectFlags(99, 100, 0x10);
    hold(false, 1);
    EXPECT_EQ(core.tapArmed, 0); // held exactly tapLongPress samples: long

    configure(0, 100, 1);
    hold(true, 99);
    hold(false, 1);
    expectFlags(98, 99, 0x00);
    EXPECT_EQ(core.tapArmed, 1); // one sample less: still a tap
    hold(false, 49);
    hold(true, 1);
    EXPECT_EQ(flagsSeen.back(), 0x2A);
    EXPECT_EQ(periodSeen.back(), 149);
}

TEST_F(TapTest, TapDebounceLength) {
    configure(0, 36000, 10);
    hold(true, 9);
    hold(false, 1); // agrees again: the count restarts
    hold(true, 10);
    expectFlags(0, 19, 0x01);
    expectFlags(19, 20, 0x02);
    hold(false, 10);
    expectFlags(20, 29, 0x00);
    expectFlags(29, 30, 0x05);
    EXPECT_EQ(core.tapTimer, 0);
}

TEST_F(TapTest, SFR45KeepsItsPresetAfterAReset) {
    configure(0, 36000, 1);
    hold(true, 1);
    hold(false, 99);
    hold(true, 1);
    EXPECT_EQ(core.sfr[SFR_TAP_PERIOD], 100);
    core.reset();
    EXPECT_EQ(core.sfr[SFR_TAP_PERIOD], -7);
    EXPECT_EQ(core.tapArmed, 0);
    EXPECT_EQ(core.tapLevel, 1);
}

TEST_F(TapTest, HeldTimerStopsAtTheLargestInt32) {
    configure(0);
    core.tapLevel = 0; // held
    core.pins = kTapPressed;
    core.tapTimer = kIntMax - 2;
    hold(true, 5);
    EXPECT_EQ(core.tapTimer, kIntMax);
    expectFlags(0, 5, 0x10);
    // Its release still counts as the end of a long press.
    core.tapArmed = 1;
    hold(false, 480);
    EXPECT_EQ(flagsSeen.back(), 0x05);
    EXPECT_EQ(core.tapArmed, 0);
}

TEST_F(TapTest, ArmedIntervalStopsAtTheLargestInt32) {
    for (int32_t tapMax : {0, -1}) {
        SCOPED_TRACE(tapMax);
        configure(tapMax, 36000, 1);
        core.tapArmed = 1;
        core.tapInterval = kIntMax - 2;
        hold(false, 5);
        EXPECT_EQ(core.tapInterval, kIntMax);
        EXPECT_EQ(core.tapArmed, 1);
        hold(true, 1);
        EXPECT_EQ(flagsSeen.back(), 0x2A);
        EXPECT_EQ(core.sfr[SFR_TAP_PERIOD], kIntMax);
    }
}

} // namespace
} // namespace fxcore::test
