// Operations that compute ACC32 from registers and constants: arithmetic,
// shifts, products, LOG2/EXP2 and logic.

#include "EngineTestSupport.h"

namespace fxcore::test {
namespace {

// A in R3, B in R5.
constexpr uint32_t rr(Op op) { return opWord(op) | fieldRa(3) | fieldRb(5); }
// rk puts a 16-bit constant in place of Rb, rs a 5-bit shift count, and r leaves only A.
constexpr uint32_t rk(Op op, unsigned k) { return opWord(op) | fieldRa(3) | fieldK16(k); }
constexpr uint32_t rs(Op op, unsigned sh) { return opWord(op) | fieldRa(3) | fieldSh5(sh); }
constexpr uint32_t r(Op op) { return opWord(op) | fieldRa(3); }

// The case loads A into R3 and B into R5, and the expectation names only ACC32 as changed.
InstructionCase accCase(const char* label, uint32_t word, int32_t a, int32_t b, int32_t result) {
    return {label, word,
            [=](FXCoreCore& c) {
                c.creg[3] = a;
                c.creg[5] = b;
            },
            [=](Snapshot& s) { s.acc32 = result; }};
}

// ADD, ADDK and SUB wrap, while ADDS, SUBS, ABS and NEG saturate. ADDK sign-extends its constant
// (0xFFFF is -1), while ADDSH places it in the upper half, so 0x0002 adds 0x20000 and 0x8000
// becomes kIntMin.
TEST(InstructionAlu, AddAndSubtract) {
    checkInstructions({
        accCase("ABS -5", r(ABS), -5, 0, 5),
        accCase("ABS 7", r(ABS), 7, 0, 7),
        accCase("ABS INT_MIN", r(ABS), kIntMin, 0, kIntMax),
        accCase("ADDK -1", rk(ADDK, 0xFFFF), 10, 0, 9),
        accCase("ADDK wraps", rk(ADDK, 1), kIntMax, 0, kIntMin),
        accCase("ADDK 0x8000 is negative", rk(ADDK, 0x8000), 0, 0, -32768),
        accCase("ADDK 0x7FFF", rk(ADDK, 0x7FFF), 1, 0, 32768),
        accCase("ADD", rr(ADD), -3, 5, 2),
        accCase("ADD wraps", rr(ADD), kIntMax, 1, kIntMin),
        accCase("ADDS", rr(ADDS), 3, 4, 7),
        accCase("ADDS saturates up", rr(ADDS), kIntMax, 1, kIntMax),
        accCase("ADDS saturates down", rr(ADDS), kIntMin, -1, kIntMin),
        accCase("ADDSH", rk(ADDSH, 0x0002), 0x100, 0, 0x20100),
        accCase("ADDSH saturates up", rk(ADDSH, 0x0001), 0x7FFF0000, 0, kIntMax),
        accCase("ADDSH 0x8000 is INT_MIN", rk(ADDSH, 0x8000), 0, 0, kIntMin),
        accCase("ADDSH saturates down", rk(ADDSH, 0x8000), -1, 0, kIntMin),
        accCase("SUB", rr(SUB), 5, 7, -2),
        accCase("SUB wraps", rr(SUB), kIntMin, 1, kIntMax),
        accCase("SUBS", rr(SUBS), 5, 7, -2),
        accCase("SUBS saturates down", rr(SUBS), kIntMin, 1, kIntMin),
        accCase("SUBS saturates up", rr(SUBS), kIntMax, -1, kIntMax),
        accCase("NEG", r(NEG), 5, 0, -5),
        accCase("NEG INT_MIN", r(NEG), kIntMin, 0, kIntMax),
        accCase("NEG INT_MAX", r(NEG), kIntMax, 0, -kIntMax),
    });
}

// Register counts use B & 31, so B = 32 copies A and B = 33 shifts by 1. SHL wraps where SHLS
// saturates, SHR is logical, and SAR is arithmetic and rounds down: -3 >> 1 is -2.
TEST(InstructionAlu, Shifts) {
    checkInstructions({
        accCase("SHLK 1", rs(SHLK, 1), 0x40000001, 0, int32_t(0x80000002)),
        accCase("SHLK 0", rs(SHLK, 0), 0x12345678, 0, 0x12345678),
        accCase("SHLK 31", rs(SHLK, 31), 1, 0, kIntMin),
        accCase("SHLK 4", rs(SHLK, 4), 0x12345678, 0, 0x23456780),
        accCase("SHL by B & 31", rr(SHL), 1, 33, 2),
        accCase("SHL by -1 is 31", rr(SHL), 3, -1, kIntMin),
        accCase("SHLSK 0 copies", rs(SHLSK, 0), -0x40000001, 0, -0x40000001),
        accCase("SHLSK saturates up", rs(SHLSK, 1), 0x40000000, 0, kIntMax),
        accCase("SHLSK exact", rs(SHLSK, 1), 0x3FFFFFFF, 0, 0x7FFFFFFE),
        accCase("SHLSK saturates down", rs(SHLSK, 1), -0x40000001, 0, kIntMin),
        accCase("SHLSK reaches INT_MIN exactly", rs(SHLSK, 1), -0x40000000, 0, kIntMin),
        accCase("SHLSK 31 of 1", rs(SHLSK, 31), 1, 0, kIntMax),
        accCase("SHLSK 31 of -1", rs(SHLSK, 31), -1, 0, kIntMin),
        accCase("SHLS by B & 31", rr(SHLS), 0x40000000, 33, kIntMax),
        accCase("SHLS by 32 copies", rr(SHLS), 0x40000000, 32, 0x40000000),
        accCase("SHRK 31", rs(SHRK, 31), kIntMin, 0, 1),
        accCase("SHRK 4 of -1", rs(SHRK, 4), -1, 0, 0x0FFFFFFF),
        accCase("SHRK 0", rs(SHRK, 0), -7, 0, -7),
        accCase("SHR by B & 31", rr(SHR), -16, 36, 0x0FFFFFFF),
        accCase("SARK 31 of INT_MIN", rs(SARK, 31), kIntMin, 0, -1),
        accCase("SARK 2 of -16", rs(SARK, 2), -16, 0, -4),
        accCase("SARK 4 of -1", rs(SARK, 4), -1, 0, -1),
        accCase("SARK 30", rs(SARK, 30), 0x40000000, 0, 1),
        accCase("SARK rounds down", rs(SARK, 1), -3, 0, -2),
        accCase("SAR by B & 31", rr(SAR), -16, 34, -4),
        accCase("SAR by 32 copies", rr(SAR), -16, 32, -16),
    });
}

// MULH widens its constant to the upper half, so 0x4000 is 0.5 and 0xFFFF is -65536: kIntMax *
// 0xFFFF0000 / 2^31 is just above -65536 and floors to it. 3 * 0.5 flooring to 1 shows the low
// half of A is used.
TEST(InstructionAlu, Products) {
    checkInstructions({
        accCase("MUL INT_MIN squared", rr(MUL), kIntMin, kIntMin, kIntMax),
        accCase("MUL floors", rr(MUL), -1, 1, -1),
        accCase("MUL INT_MIN INT_MAX", rr(MUL), kIntMin, kIntMax, -2147483647),
        accCase("MUL halves", rr(MUL), 0x40000000, 0x40000000, 0x20000000),
        accCase("MULH half", rk(MULH, 0x4000), 0x40000000, 0, 0x20000000),
        accCase("MULH INT_MIN squared", rk(MULH, 0x8000), kIntMin, 0, kIntMax),
        accCase("MULH negative constant", rk(MULH, 0xFFFF), kIntMax, 0, -65536),
        accCase("MULH low half of A counts", rk(MULH, 0x4000), 0x00000003, 0, 1),
    });
}

// Reference values: log2(x) x 2^26 rounded half up, and 2^y x 2^31 rounded
// half up, worked out independently of the engine.
TEST(InstructionAlu, Log2AndExp2) {
    // LOG2 works on the magnitude (-1 matches 1, kIntMin reads as 1.0), and 0 gives kIntMin. 1 is
    // 2^-31, so -31 * 2^26 = -2080374784. EXP2 saturates to kIntMax for any y of 0 or above. For
    // kIntMin (y = -32) the result is 0.5, which rounds half up to 1.
    checkInstructions({
        accCase("LOG2 INT_MIN is log2 1", r(LOG2), kIntMin, 0, 0),
        accCase("LOG2 one half", r(LOG2), 0x40000000, 0, -(1 << 26)),
        accCase("LOG2 one quarter", r(LOG2), 0x20000000, 0, -134217728),
        accCase("LOG2 three quarters", r(LOG2), 0x60000000, 0, -27852695),
        accCase("LOG2 sqrt one half", r(LOG2), 0x5A827999, 0, -33554432),
        accCase("LOG2 INT_MAX", r(LOG2), kIntMax, 0, 0),
        accCase("LOG2 12345", r(LOG2), 12345, 0, -1168255316),
        accCase("LOG2 1", r(LOG2), 1, 0, -2080374784),
        accCase("LOG2 -1", r(LOG2), -1, 0, -2080374784),
        accCase("LOG2 negative half", r(LOG2), -0x40000000, 0, -(1 << 26)),
        accCase("LOG2 0", r(LOG2), 0, 0, kIntMin),
        accCase("EXP2 0", r(EXP2), 0, 0, kIntMax),
        accCase("EXP2 positive", r(EXP2), 12345, 0, kIntMax),
        accCase("EXP2 INT_MAX", r(EXP2), kIntMax, 0, kIntMax),
        accCase("EXP2 -1", r(EXP2), -(1 << 26), 0, 1 << 30),
        accCase("EXP2 -2", r(EXP2), -(1 << 27), 0, 1 << 29),
        accCase("EXP2 -1/2", r(EXP2), -(1 << 25), 0, 1518500250),
        accCase("EXP2 -31", r(EXP2), -31 * (1 << 26), 0, 1),
        accCase("EXP2 INT_MIN", r(EXP2), kIntMin, 0, 1),
    });
}

// Unlike ADDK, the logic constants are zero-extended: ORK 0xFFFF leaves the upper half of kIntMin
// intact, and ANDK clears it.
TEST(InstructionAlu, Logic) {
    checkInstructions({
        accCase("NOT 0", r(NOT), 0, 0, -1),
        accCase("NOT pattern", r(NOT), 0x0F0F0F0F, 0, int32_t(0xF0F0F0F0)),
        accCase("OR", rr(OR), 0x0F000F00, int32_t(0x80000001), int32_t(0x8F000F01)),
        accCase("ORK zero-extends", rk(ORK, 0xFFFF), kIntMin, 0, int32_t(0x8000FFFF)),
        accCase("AND", rr(AND), int32_t(0xFF00FF00), 0x0FF00FF0, 0x0F000F00),
        accCase("ANDK clears the upper half", rk(ANDK, 0x8001), -1, 0, 0x8001),
        accCase("XOR", rr(XOR), int32_t(0xFFFF0000), int32_t(0xF0F0F0F0), 0x0F0FF0F0),
        accCase("XORK", rk(XORK, 0xFFFF), -1, 0, int32_t(0xFFFF0000)),
    });
}

// ACC32 and every other register number may serve as a source; sources are
// read before ACC32 is written.
TEST(InstructionAlu, AnyRegisterNumberIsASource) {
    struct Reg {
        unsigned n;
    } regs[] = {{0}, {15}, {16}, {17}, {18}, {25}, {31}};
    for (Reg ra : regs)
        for (Reg rb : regs) {
            const unsigned a = ra.n, b = rb.n;
            checkInstruction({"ADD over register numbers", opWord(ADD) | fieldRa(a) | fieldRb(b),
                              [=](FXCoreCore& c) {
                                  // Each register gets a distinct value, 1000 * (n + 1), so
                                  // reading the wrong register changes the sum; when a equals b
                                  // that register's value counts twice.
                                  regOf(c, a) = 1000 * int32_t(a + 1);
                                  regOf(c, b) = 1000 * int32_t(b + 1);
                              },
                              [=](Snapshot& s) { s.acc32 = s.reg(a) + s.reg(b); }});
        }
    // ACC32 must be read as both sources before it is written, so the result is 0; NEG likewise
    // negates the old 77.
    checkInstruction({"SUB ACC32 from itself", opWord(SUB) | fieldRa(16) | fieldRb(16),
                      [](FXCoreCore& c) { c.acc32 = 77; }, [](Snapshot& s) { s.acc32 = 0; }});
    checkInstruction({"NEG ACC32", opWord(NEG) | fieldRa(16), [](FXCoreCore& c) { c.acc32 = 77; },
                      [](Snapshot& s) { s.acc32 = -77; }});
}

} // namespace
} // namespace fxcore::test
