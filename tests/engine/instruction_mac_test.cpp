// Multiply-accumulate into ACC64: the S.31 forms and the "8" forms that take
// one eighth of the second factor.

#include "EngineTestSupport.h"

namespace fxcore::test {
namespace {

constexpr int kOff = 7;

// ACC64 preset, A in R3, B in R5, a delay word at offset kOff.
InstructionCase macCase(const char* label, uint32_t word, int64_t acc, int32_t a, int32_t b, int16_t w,
                        int64_t result) {
    return {label, word,
            [=](FXCoreCore& c) {
                c.acc64 = acc;
                c.creg[3] = a;
                c.creg[5] = b;
                // The address the instruction forms: the pointer plus kOff, wrapped by the 15-bit
                // mask to the 32768-word delay memory.
                c.delayMem[(kFilledDelayPtr + kOff) & 0x7FFF] = w;
            },
            [=](Snapshot& s) { s.acc64 = result; }};
}

constexpr uint32_t rr(Op op) { return opWord(op) | fieldRa(3) | fieldRb(5); }
// The 16-bit constant stands in for B as the upper half, so 0x4000 acts as 0x40000000.
constexpr uint32_t rk(Op op, unsigned k) { return opWord(op) | fieldRa(3) | fieldK16(k); }
constexpr uint32_t rd(Op op) { return opWord(op) | fieldRa(3) | fieldOff15(kOff); }
// Neither register is read. The 8-bit constant sits in bits 31..24, so -1 acts as -2^24.
constexpr uint32_t kd(Op op, int k8) { return opWord(op) | fieldK8(k8) | fieldOff15(kOff); }

constexpr int64_t p2(int n) { return int64_t(1) << n; }

// Products are doubled (S.31) and added with saturation: 100 + 2*3*(-7) = 58. INT_MIN squared
// doubles to 2^63, and the product clips to kInt64Max before the add, so onto -5 it gives
// kInt64Max - 5. kd(-1) with word 1 gives 2*(-2^24)*2^16 = -2^41.
TEST(InstructionMac, S31Products) {
    checkInstructions({
        macCase("MACL", rr(MACL), 100, 3, -7, 0, 58),
        macCase("MACL INT_MIN squared", rr(MACL), 0, kIntMin, kIntMin, 0, kInt64Max),
        macCase("MACL INT_MIN squared onto negative", rr(MACL), -5, kIntMin, kIntMin, 0, kInt64Max - 5),
        macCase("MACL saturates up", rr(MACL), kInt64Max - 10, 0x40000000, 0x40000000, 0, kInt64Max),
        macCase("MACL saturates down", rr(MACL), kInt64Min + 5, kIntMin, kIntMax, 0, kInt64Min),
        macCase("MACLH", rk(MACLH, 0x4000), 0, 0x40000000, 0, 0, p2(61)),
        macCase("MACLH INT_MIN squared", rk(MACLH, 0x8000), 0, kIntMin, 0, 0, kInt64Max),
        macCase("MACLH negative constant", rk(MACLH, 0xFFFF), 10, 1, 0, 0, 10 - p2(17)),
        macCase("MACLD INT_MIN squared", rd(MACLD), 0, kIntMin, 0, -32768, kInt64Max),
        macCase("MACLD INT_MIN squared onto negative", rd(MACLD), -5, kIntMin, 0, -32768, kInt64Max - 5),
        macCase("MACLD INT_MIN squared onto positive", rd(MACLD), 5, kIntMin, 0, -32768, kInt64Max),
        macCase("MACLD", rd(MACLD), 1, 0x40000000, 0, 0x2000, 1 + p2(60)),
        macCase("MACLKD negative coefficient", kd(MACLKD, -1), 0, 0, 0, 1, -p2(41)),
        macCase("MACLKD INT_MIN squared", kd(MACLKD, -128), 0, 0, 0, -32768, kInt64Max),
        macCase("MACLKD half", kd(MACLKD, 0x40), 0, 0, 0, 0x4000, p2(61)),
    });
}

// The second factor is floored by 8 before the doubled product: -17 becomes -3, so 100 + 2*3*(-3)
// = 82, and 7 becomes 0. Constants and delay words are floored as 16-bit values and then moved to
// the upper half: 0x000F becomes 1, giving 2*2^30*2^16 = 2^47.
TEST(InstructionMac, EighthProducts) {
    // kIntMax floored by 8 is 2^28 - 1, so this is the largest positive product, and it does not
    // clip.
    const int64_t maxProduct = 2 * int64_t(kIntMax) * (p2(28) - 1);
    checkInstructions({
        macCase("MACL8 floors B / 8", rr(MACL8), 100, 3, -17, 0, 82),
        macCase("MACL8 INT_MIN", rr(MACL8), 0, kIntMin, kIntMin, 0, p2(60)),
        macCase("MACL8 INT_MAX", rr(MACL8), 0, kIntMax, kIntMax, 0, maxProduct),
        macCase("MACL8 saturates", rr(MACL8), kInt64Max - 1, kIntMax, kIntMax, 0, kInt64Max),
        macCase("MACL8 saturates down", rr(MACL8), kInt64Min + 1, kIntMax, kIntMin, 0, kInt64Min),
        macCase("MACL8 small B vanishes", rr(MACL8), 9, kIntMax, 7, 0, 9),
        macCase("MACL8 B = -1", rr(MACL8), 0, 1000, -1, 0, -2000),
        macCase("MACLH8 low constant", rk(MACLH8, 0x000F), 0, 0x40000000, 0, 0, p2(47)),
        macCase("MACLH8 -1 constant", rk(MACLH8, 0xFFFF), 0, 1, 0, 0, -p2(17)),
        macCase("MACLH8 0x8000", rk(MACLH8, 0x8000), 0, kIntMin, 0, 0, p2(60)),
        macCase("MACLH8 0x7FFF", rk(MACLH8, 0x7FFF), 0, kIntMax, 0, 0, 2 * int64_t(kIntMax) * 4095 * p2(16)),
        macCase("MACLH8 constant below 8", rk(MACLH8, 0x0007), 5, kIntMax, 0, 0, 5),
        macCase("MACLD8 -32768", rd(MACLD8), 0, kIntMin, 0, -32768, p2(60)),
        macCase("MACLD8", rd(MACLD8), 0, 1000, 0, 0x0123, 2 * 1000 * 36 * p2(16)),
        macCase("MACLD8 negative word", rd(MACLD8), 0, 1000, 0, -9, 2 * 1000 * -2 * p2(16)),
        macCase("MACLKD8 -128 by -32768", kd(MACLKD8, -128), 0, 0, 0, -32768, p2(60)),
        macCase("MACLKD8", kd(MACLKD8, 1), 0, 0, 0, 8, p2(41)),
        macCase("MACLKD8 negative word", kd(MACLKD8, 0x7F), 0, 0, 0, -9, -127 * p2(42)),
    });
}

} // namespace
} // namespace fxcore::test
