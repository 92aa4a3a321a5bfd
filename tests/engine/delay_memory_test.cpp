// Delay memory: 16-bit words, pointer-relative and absolute addressing with
// wrap-around, and the interpolated read. The pointer-relative forms are the
// operations' own (effects::DelayView), seen from the core's delay pointer.

#include "EngineTestSupport.h"
#include "FXCoreEffects.h"

#include <cmath>
#include <limits>

namespace fxcore::test {
namespace {

using DelayMemoryTest = CoreTest;

// Tests the core's delay memory through effects::DelayView and the core's direct accessors. Words
// are 16 bits and keep only the upper half of a stored value. Pointer-relative indices are the
// delay pointer plus the offset, wrapped to the 32768 words, while direct addresses use only their
// low 15 bits. The interpolated read blends two neighbouring words, clamps its fraction, and
// saturates the difference between them.
TEST_F(DelayMemoryTest, StoresTheUpperHalfOnly) {
    struct Case {
        // The low 16 bits are dropped, not rounded: 0x0000FFFF reads back as 0 and -1 as
        // 0xFFFF0000 = -65536.
        int32_t stored, readBack;
    } cases[] = {
        {0x7FFFFFFF, 0x7FFF0000},           {-1, -65536}, {kIntMin, kIntMin}, {0x0000FFFF, 0}, {0x12345678, 0x12340000},
        {-0x12345678, int32_t(0xEDCB0000)},
    };
    for (const Case& c : cases) {
        const effects::DelayView delay = effects::delayOf(core);
        delay.write(0, c.stored);
        EXPECT_EQ(delay.read(0), c.readBack) << c.stored;
        EXPECT_EQ(core.delayMem[0], int16_t(uint32_t(c.readBack) >> 16));
    }
}

TEST_F(DelayMemoryTest, RelativeOffsetsWrapAroundThePointer) {
    // Word i holds i, so the value read shows which index an offset reached.
    core.delayPtr = 5;
    for (int i = 0; i < FXCoreCore::kDelayWords; ++i) core.delayMem[i] = int16_t(i);
    const effects::DelayView delay = effects::delayOf(core);

    // Each index is (5 + offset) on its low 15 bits. For example 32763 + 5 = 32768 wraps to 0, -6
    // + 5 = -1 gives 32767, and kIntMax, whose low 15 bits are 32767, gives 32772 and wraps to 4.
    struct Case {
        int32_t offset;
        int index;
    } cases[] = {
        {0, 5},  {1, 6},      {32762, 32767}, {32763, 0},   {32768, 5},
        {-1, 4}, {-6, 32767}, {kIntMax, 4},   {kIntMin, 5}, {0x7FFF, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(delay.read(c.offset), wordValue(int16_t(c.index))) << c.offset;
        delay.write(c.offset, 0x55550000);
        EXPECT_EQ(core.delayMem[c.index], 0x5555) << c.offset;
        // Restoring the word keeps the index pattern intact for the next case.
        core.delayMem[c.index] = int16_t(c.index);
    }
}

TEST_F(DelayMemoryTest, DirectAddressesUseTheLow15Bits) {
    core.delayPtr = 1234; // ignored by the direct forms
    // The negated pattern tells these reads apart from ones that would follow the delay pointer.
    for (int i = 0; i < FXCoreCore::kDelayWords; ++i) core.delayMem[i] = int16_t(-i);

    struct Case {
        int32_t address;
        int index;
    } cases[] = {{0, 0}, {5, 5}, {0x18005, 5}, {-1, 32767}, {32768, 0}, {kIntMin, 0}, {kIntMax, 32767}};
    for (const Case& c : cases) {
        EXPECT_EQ(core.readDelayDirect(c.address), wordValue(int16_t(-c.index))) << c.address;
        // Only the upper half 0x2222 is stored; the 0xFFFF below it is dropped.
        core.writeDelayDirect(c.address, 0x2222FFFF);
        EXPECT_EQ(core.delayMem[c.index], 0x2222) << c.address;
        core.delayMem[c.index] = int16_t(-c.index);
    }
}

TEST_F(DelayMemoryTest, InterpolatedReadBetweenTwoWords) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions below 0 and NaN give the first word alone, fractions above 1 act as 1, and results
    // are in S.31 words. Half way from 0x10000000 to 0x20000000 gives 0x18000000.
    struct Case {
        const char* label;
        int16_t a, b;
        double frac;
        int32_t out;
    } cases[] = {
        {"frac 0 gives a", 0x1000, 0x2000, 0.0, 0x10000000},
        {"negative frac gives a", 0x1000, 0x2000, -3.0, 0x10000000},
        {"NaN gives a", 0x1000, 0x2000, nan, 0x10000000},
        {"half way", 0x1000, 0x2000, 0.5, 0x18000000},
        {"quarter way down", 0x2000, 0x1000, 0.25, 0x1C000000},
        {"frac 1 rising gives b - 1", 0x1000, 0x2000, 1.0, 0x1FFFFFFF},
        {"frac above 1 rising gives b - 1", 0x1000, 0x2000, 9.0, 0x1FFFFFFF},
        {"frac 1 falling gives b", 0x2000, 0x1000, 1.0, 0x10000000},
        {"equal words", 0x3000, 0x3000, 0.7, 0x30000000},
        // Opposite signs: the difference saturates.
        {"-1 to +1, frac 1", -32768, 32767, 1.0, -2},
        {"-1 to +1, half way", -32768, 32767, 0.5, -1073741825},
        {"+1 to -1, frac 1", 32767, -32768, 1.0, -65535},
        {"+1 to -1, half way", 32767, -32768, 0.5, 0x3FFF0000},
        {"small negative step", 0, -1, 0.5, -32768},
    };
    // With the pointer at 100 and offset 7, the two words blended are 107 and 108.
    core.delayPtr = 100;
    const effects::DelayView delay = effects::delayOf(core);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        core.delayMem[107] = c.a;
        core.delayMem[108] = c.b;
        EXPECT_EQ(delay.interp(7, c.frac), c.out);
    }
}

// From the last word the second word read wraps to word 0, and offsets 32767 and -1 both reach
// word 32767 from pointer 0. Half way from 0x10000000 to 0x30000000 gives 0x20000000.
TEST_F(DelayMemoryTest, InterpolatedReadWrapsToTheFirstWord) {
    core.delayPtr = 0;
    core.delayMem[32767] = 0x1000;
    core.delayMem[0] = 0x3000;
    const effects::DelayView delay = effects::delayOf(core);
    EXPECT_EQ(delay.interp(32767, 0.5), 0x20000000);
    EXPECT_EQ(delay.interp(-1, 0.5), 0x20000000);
}

} // namespace
} // namespace fxcore::test
