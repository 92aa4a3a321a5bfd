// Overflow bits of inputs and output latches near full scale, and how FLAGS
// joins them (from the previous sample) with the tap bits (of this sample).

#include "EngineTestSupport.h"

namespace fxcore::test {
namespace {

using OverflowTest = CoreTest;

TEST_F(OverflowTest, ThresholdOnInputsAndOutputs) {
    // Threshold 0.94406 x 2^31 = 2027353412.73088.
    struct Case {
        int32_t value;
        bool over;
    } cases[] = {
        {2027353413, true}, {2027353412, false}, {-2027353413, true}, {-2027353412, false},
        {kIntMin, true},    {kIntMax, true},     {0, false},          {-1, false},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j) core.lastIn[j] = core.out[j] = 0;
            core.overflowFlags = 0xFFFFFFFFu; // rebuilt, not merged
            core.lastIn[k] = c.value;
            core.updateOverflow();
            EXPECT_EQ(core.overflowFlags, c.over ? 0x100u << k : 0u) << c.value << " input " << k;
            core.lastIn[k] = 0;
            core.out[k] = c.value;
            core.updateOverflow();
            EXPECT_EQ(core.overflowFlags, c.over ? 0x1000u << k : 0u) << c.value << " output " << k;
        }
}

TEST_F(OverflowTest, RunFlagsLoudInputsAndLatchesAfterTheProgram) {
    // OUT2 <- R1 when R2 is non-zero.
    load({opWord(JZ) | fieldRa(2) | fieldSkip(1), stsf(1, SFR_OUT2)});
    const float loud[4] = {0.95f, -0.95f, 0.944f, -0.944f};
    core.run(loud);
    EXPECT_EQ(core.overflowFlags, 0x300u);

    core.creg[1] = kIntMin;
    core.creg[2] = 1;
    core.run(nullptr);
    EXPECT_EQ(core.overflowFlags, 0x4000u);
    core.creg[2] = 0; // the latch keeps its value, and its bit
    core.run(nullptr);
    EXPECT_EQ(core.overflowFlags, 0x4000u);
    core.creg[1] = 0x40000000;
    core.creg[2] = 1;
    core.run(nullptr);
    EXPECT_EQ(core.overflowFlags, 0u);
}

TEST_F(OverflowTest, FlagsCarryThePreviousSamplesOverflowWithThisSamplesTapBits) {
    // MREG0 <- FLAGS as the program sees it.
    load({stm(17, 0)});
    const float loud[4] = {0, 0, 0, 1.0f};
    core.run(loud);
    EXPECT_EQ(core.mreg[0], 0x01);
    core.run(nullptr);
    EXPECT_EQ(core.mreg[0], 0x801);
    core.run(nullptr);
    EXPECT_EQ(core.mreg[0], 0x01);

    core.run(loud);
    core.reset();
    core.run(nullptr);
    EXPECT_EQ(core.mreg[0], 0x01); // only tap bits in the first sample after a reset
}

TEST_F(OverflowTest, OverflowAndTapBitsTogether) {
    FXCoreCore::Presets p = defaultTimingPresets();
    p.tapDebounce = 1;
    core.setPresets(p);
    load({stm(17, 0)});
    const float loud[4] = {-1.0f, 0, 0, 0};
    core.run(loud);
    core.pins = 0x7F & ~0x40u;
    core.run(loud);
    EXPECT_EQ(core.mreg[0], 0x102); // IN0 of the previous sample, tap pressed now
}

} // namespace
} // namespace fxcore::test
