// The fixed-point helpers: saturation, rounding, shifts and S.31 products,
// checked on hand-picked cases and against wide-integer references.

#include "EngineTestSupport.h"

#include <cmath>
#include <limits>
#include <random>

namespace fxcore::test {
namespace {

using F = FXCoreCore;
// The quiet NaN and the infinity feed both double-to-fixed conversions; NaN of either sign is
// expected to give 0 in both.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Narrows a 128-bit value to int64 by saturating rather than wrapping, so that exact wide sums and
// products can stand as references; for example kInt64Max + 1 computed in __int128 comes back as
// kInt64Max.
int64_t clampTo64(__int128 v) {
    if (v > __int128(kInt64Max)) return kInt64Max;
    if (v < __int128(kInt64Min)) return kInt64Min;
    return int64_t(v);
}

// floor(a * b / 2^31), saturated to 32 bits, by wide division.
int32_t referenceMulS31(int32_t a, int32_t b) {
    // The product of two int32 values is exact in __int128, so only the division and the clamp
    // shape the result.
    const __int128 p = __int128(a) * b;
    // Integer division truncates toward zero, so a negative quotient with a remainder comes out
    // one too high; the next line lowers it to the floor. For a = -1, b = 1 the product is -1, q
    // is 0, the remainder is nonzero and the product negative, so q becomes -1.
    __int128 q = p / (__int128(1) << 31);
    if (p % (__int128(1) << 31) != 0 && p < 0) q -= 1;
    // Only the upper bound can be exceeded: the most negative product, kIntMin * kIntMax, divides
    // to -2147483647, while kIntMin * kIntMin divides to 2^31, one past kIntMax.
    if (q > kIntMax) return kIntMax;
    return int32_t(q);
}

// The doubled product reaches 2^63 only for kIntMin squared, one past kInt64Max, which the clamp
// catches; kIntMin * kIntMax doubled is -2^63 + 2^32 and fits.
int64_t referenceMulFrac64(int32_t a, int32_t b) { return clampTo64(__int128(a) * b * 2); }

// The count is taken modulo 32, so 32 shifts by 0 and 33 by 1. The shift is done as an int64
// multiply so negative values shift without overflow, and |v| * 2^31 stays below 2^62 before the
// result is clamped to 32 bits.
int32_t referenceSatShiftLeft(int32_t v, int32_t n) {
    const int s = n & 31;
    const int64_t r = int64_t(v) * (int64_t(1) << s);
    if (r > kIntMax) return kIntMax;
    if (r < kIntMin) return kIntMin;
    return int32_t(r);
}

// Counts outside 1..31 return v unchanged; the random test draws n from 1..32, so n = 32 checks
// that path. The low n bits are kept, and 2^n is subtracted when bit n-1 is set: for v = 0x10 and
// n = 5, low is 16, which is at least 16, so the result is 16 - 32 = -16.
int32_t referenceSext(int32_t v, int32_t n) {
    if (n <= 0 || n >= 32) return v;
    const int64_t low = int64_t(uint32_t(v) & ((uint32_t(1) << n) - 1));
    return int32_t(low >= (int64_t(1) << (n - 1)) ? low - (int64_t(1) << n) : low);
}

TEST(FixedPoint, Sat32ClampsToTheInt32Range) {
    struct Case {
        int64_t in;
        int32_t out;
    } cases[] = {
        {0, 0},
        {-5, -5},
        {2147483647, kIntMax},
        {2147483648LL, kIntMax},
        {-2147483648LL, kIntMin},
        {-2147483649LL, kIntMin},
        {kInt64Max, kIntMax},
        {kInt64Min, kIntMin},
    };
    // Streaming the input into the assertion names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(F::sat32(c.in), c.out) << c.in;
}

// The cases expect truncation toward zero (-1.9 gives -1, -0.5 gives 0). Values beyond either
// bound clamp, and -2147483648.7 truncates to exactly kIntMin.
TEST(FixedPoint, Sat32dTruncatesSaturatesAndZeroesNaN) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {kNaN, 0},
        {-kNaN, 0},
        {3.0e9, kIntMax},
        {kInf, kIntMax},
        {-kInf, kIntMin},
        {-2147483648.7, kIntMin},
        {-2147483648.0, kIntMin},
        {-2147483647.9, -2147483647},
        {2147483647.0, kIntMax},
        {2147483647.9, kIntMax},
        {-1.9, -1},
        {1.9, 1},
        {-0.5, 0},
        {0.0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(F::sat32d(c.in), c.out) << c.in;
}

// Halves go toward positive infinity, so -2.5 gives -2 and -0.5 gives 0, unlike rounding halves
// away from zero.
TEST(FixedPoint, JsRoundTakesHalvesUpward) {
    struct Case {
        double in;
        double out;
    } cases[] = {{2.5, 3.0}, {-2.5, -2.0}, {0.5, 1.0}, {-0.5, 0.0}, {1.49, 1.0}, {-1.51, -2.0}, {7.0, 7.0}};
    for (const Case& c : cases) EXPECT_EQ(F::jsRound(c.in), c.out) << c.in;
}

TEST(FixedPoint, SextSignExtendsTheLowBits) {
    struct Case {
        int32_t v;
        int32_t n;
        int32_t out;
    } cases[] = {
        {0x8000, 16, -32768},
        {0xFFFF, 16, -1},
        {0x7FFF, 16, 32767},
        {0x12345678, 16, 0x5678},
        {0x1234ABCD, 16, -21555},
        {0x1F, 5, -1},
        {0x10, 5, -16},
        {0x0F, 5, 15},
        {0x7FFFFFFF, 32, kIntMax},
        {-123, 32, -123},
        {0x80, 8, -128},
        {0x17F, 8, 127},
        {3, 1, -1},
        {2, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(F::sext(c.v, c.n), c.out) << c.v << " " << c.n;

    // A fixed seed makes every failure reproducible; n is drawn from 1..32.
    std::mt19937 rng(1);
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = int32_t(rng());
        const int32_t n = 1 + int32_t(rng() % 32);
        ASSERT_EQ(F::sext(v, n), referenceSext(v, n)) << v << " " << n;
    }
}

TEST(FixedPoint, ShiftsUseTheCountModulo32) {
    EXPECT_EQ(F::shl(1, 31), kIntMin);
    EXPECT_EQ(F::shl(1, 33), 2);
    EXPECT_EQ(F::shl(0x12345678, 4), 0x23456780);
    EXPECT_EQ(F::shl(0x12345678, 32), 0x12345678);
    // The same modulo-32 rule means shrLogical(-16, 36) shifts by 4, so 0xFFFFFFF0 becomes
    // 0x0FFFFFFF.
    EXPECT_EQ(F::shl(-1, -1), kIntMin); // -1 & 31 = 31
    EXPECT_EQ(F::shrLogical(-1, 28), 15);
    EXPECT_EQ(F::shrLogical(kIntMin, 31), 1);
    EXPECT_EQ(F::shrLogical(kIntMin, 32), kIntMin);
    EXPECT_EQ(F::shrLogical(-16, 36), 0x0FFFFFFF);
}

// Saturation happens only when the shift would lose significant bits: -0x40000000 shifted by 1 is
// exactly kIntMin and counts as exact, and {3, 33} shifts by 33 & 31 = 1 to give 6.
TEST(FixedPoint, SatShiftLeftSaturatesWhenBitsWouldBeLost) {
    struct Case {
        int32_t v;
        int32_t n;
        int32_t out;
    } cases[] = {
        {0x40000000, 1, kIntMax},
        {0x3FFFFFFF, 1, 0x7FFFFFFE},
        {-0x40000001, 1, kIntMin},
        {-0x40000000, 1, kIntMin},
        {-1, 31, kIntMin},
        {1, 30, 0x40000000},
        {1, 31, kIntMax},
        {0x12345678, 32, 0x12345678},
        {kIntMin, 0, kIntMin},
        {kIntMin, 1, kIntMin},
        {0, 31, 0},
        {-2, 30, kIntMin},
        {3, 33, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(F::satShiftLeft(c.v, c.n), c.out) << c.v << " " << c.n;

    std::mt19937 rng(2);
    for (int i = 0; i < 5000; ++i) {
        // Values of every magnitude: a random word shifted right by a random count.
        const int32_t v = int32_t(rng()) >> (rng() % 32);
        // Counts of 0..63 cover the wrap of the count modulo 32.
        const int32_t n = int32_t(rng() % 64);
        ASSERT_EQ(F::satShiftLeft(v, n), referenceSatShiftLeft(v, n)) << v << " " << n;
    }
}

TEST(FixedPoint, NegSatMapsIntMinToIntMax) {
    // Plain negation of kIntMin would overflow, so it saturates to kIntMax instead.
    EXPECT_EQ(F::negSat(kIntMin), kIntMax);
    EXPECT_EQ(F::negSat(kIntMax), -kIntMax);
    EXPECT_EQ(F::negSat(5), -5);
    EXPECT_EQ(F::negSat(0), 0);
}

// The value is scaled by 2^31, rounded, and clamped to 0..kIntMax, with negative values and NaN
// giving 0. 2^-32 scales to 0.5 and rounds up to 1, 2^-33 scales to 0.25 and rounds down to 0, and
// 1 - 2^-30 scales exactly to 2^31 - 2.
TEST(FixedPoint, ToS31RoundsAndClampsAFraction) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {0.5, 0x40000000},
        {1.0 - std::ldexp(1.0, -40), kIntMax},
        {1.0, kIntMax},
        {7.0, kIntMax},
        {-0.1, 0},
        {kNaN, 0},
        {0.0, 0},
        {std::ldexp(1.0, -32), 1}, // half an LSB rounds up
        {std::ldexp(1.0, -33), 0}, // a quarter rounds down
        {0.25, 0x20000000},
        {1.0 - std::ldexp(1.0, -31), kIntMax},
        {1.0 - std::ldexp(1.0, -30), 0x7FFFFFFE},
    };
    for (const Case& c : cases) EXPECT_EQ(F::toS31(c.in), c.out) << c.in;
}

// Small products show the flooring: 1 * 1 is 2^-31 and floors to 0, while kIntMin * 1 is exactly
// -1.
TEST(FixedPoint, MulS31IsTheFlooredProduct) {
    struct Case {
        int32_t a, b, out;
    } cases[] = {
        {kIntMin, kIntMin, kIntMax},
        {-1, 1, -1},
        {kIntMin, kIntMax, -2147483647},
        {0x40000000, 0x40000000, 0x20000000},
        {kIntMax, kIntMax, 2147483646},
        {1, 1, 0},
        {-1, -1, 0},
        {kIntMin, 1, -1},
        {kIntMin, -1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(F::mulS31(c.a, c.b), c.out) << c.a << " " << c.b;

    std::mt19937 rng(3);
    for (int i = 0; i < 20000; ++i) {
        // b is shifted right by 0..30 so that small operands appear and the floor of small
        // negative products is exercised.
        const int32_t a = int32_t(rng()), b = int32_t(rng()) >> (rng() % 31);
        ASSERT_EQ(F::mulS31(a, b), referenceMulS31(a, b)) << a << " " << b;
    }
}

TEST(FixedPoint, MulFrac64IsTheDoubledProduct) {
    EXPECT_EQ(F::mulFrac64(kIntMin, kIntMin), kInt64Max);
    EXPECT_EQ(F::mulFrac64(kIntMin, kIntMax), kInt64Min + (int64_t(1) << 32));
    EXPECT_EQ(F::mulFrac64(0x40000000, 0x40000000), int64_t(1) << 61);
    EXPECT_EQ(F::mulFrac64(-3, 7), -42);

    std::mt19937 rng(4);
    for (int i = 0; i < 20000; ++i) {
        const int32_t a = int32_t(rng()), b = int32_t(rng());
        ASSERT_EQ(F::mulFrac64(a, b), referenceMulFrac64(a, b)) << a << " " << b;
    }
}

// addToAcc64 acts on a core's acc64 field, so each case writes acc64 directly before the add and
// reads it after.
TEST(FixedPoint, AddToAcc64SaturatesBothWays) {
    FXCoreCore core;
    struct Case {
        int64_t acc, add, out;
    } cases[] = {
        {100, -42, 58},
        {kInt64Max - 10, 11, kInt64Max},
        {kInt64Max, kInt64Max, kInt64Max},
        {kInt64Min + 5, -6, kInt64Min},
        {kInt64Min, kInt64Min, kInt64Min},
        {kInt64Min, kInt64Max, -1},
        {-5, kInt64Max, kInt64Max - 5},
    };
    for (const Case& c : cases) {
        core.acc64 = c.acc;
        core.addToAcc64(c.add);
        EXPECT_EQ(core.acc64, c.out) << c.acc << " + " << c.add;
    }

    std::mt19937_64 rng(5);
    for (int i = 0; i < 5000; ++i) {
        // The full 64-bit range makes same-sign overflow in either direction common, and the
        // 128-bit sum gives the exact value to clamp.
        const int64_t a = int64_t(rng()), b = int64_t(rng());
        core.acc64 = a;
        core.addToAcc64(b);
        ASSERT_EQ(core.acc64, clampTo64(__int128(a) + b));
    }
}

} // namespace
} // namespace fxcore::test
