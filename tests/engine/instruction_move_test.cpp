// Moves between registers, memory registers, SFRs, ACC64 halves and delay
// memory.

#include "EngineTestSupport.h"

namespace fxcore::test {
namespace {

// The sum is unsigned so a negative offset wraps instead of overflowing, and the 15-bit mask keeps
// it inside the 32768-word delay memory. Offsets -1 and 0x7FFF land on the same word.
int delayIndex(int32_t offset) { return int((uint32_t(kFilledDelayPtr) + uint32_t(offset)) & 0x7FFF); }

void fillSfr(FXCoreCore& c) {
    // SFRs 0 to 48 each get 0x100 plus their index, so a read shows which register it came from.
    for (int i = 0; i < 49; ++i) c.sfr[i] = 0x100 + i;
}

// Register numbers run R0..R15, then 16 for ACC32, 17 for FLAGS and 18 up for MREG0 onward, so 31
// names MREG13.
TEST(InstructionMove, MovWritesAnyRegisterNumber) {
    checkInstructions({
        {"MOV R3, R5", mov(3, 5), nullptr, [](Snapshot& s) { s.creg[3] = s.creg[5]; }},
        {"MOV ACC32, R5", mov(16, 5), nullptr, [](Snapshot& s) { s.acc32 = s.creg[5]; }},
        {"MOV FLAGS, R5", mov(17, 5), nullptr, [](Snapshot& s) { s.flags = s.creg[5]; }},
        {"MOV MREG2, R5", mov(20, 5), nullptr, [](Snapshot& s) { s.mreg[2] = s.creg[5]; }},
        {"MOV MREG13, ACC32", mov(31, 16), nullptr, [](Snapshot& s) { s.mreg[13] = s.acc32; }},
        {"MOV R0, FLAGS", mov(0, 17), nullptr, [](Snapshot& s) { s.creg[0] = s.flags; }},
        {"MOV R15, MREG0", mov(15, 18), nullptr, [](Snapshot& s) { s.creg[15] = s.mreg[0]; }},
        {"MOV onto itself", mov(7, 7), nullptr, [](Snapshot&) {}},
    });
}

// LDMX keeps only the low 7 bits of B as the MREG number: 130 reads MREG2, -1 reads MREG127 and
// 0x7FFFFF80 reads MREG0. When B is also the destination, the index is taken first, so 192 reads
// MREG64.
TEST(InstructionMove, MemoryRegisters) {
    checkInstructions({
        {"LDM R3, MREG100", opWord(LDM) | fieldRa(3) | fieldM7(100), nullptr,
         [](Snapshot& s) { s.creg[3] = s.mreg[100]; }},
        {"LDM ACC32, MREG127", opWord(LDM) | fieldRa(16) | fieldM7(127), nullptr,
         [](Snapshot& s) { s.acc32 = s.mreg[127]; }},
        {"LDM MREG0, MREG5", opWord(LDM) | fieldRa(18) | fieldM7(5), nullptr,
         [](Snapshot& s) { s.mreg[0] = s.mreg[5]; }},
        {"STM R3, MREG127", stm(3, 127), nullptr, [](Snapshot& s) { s.mreg[127] = s.creg[3]; }},
        {"STM FLAGS, MREG40", stm(17, 40), nullptr, [](Snapshot& s) { s.mreg[40] = s.flags; }},
        {"LDMX masks B to 7 bits", opWord(LDMX) | fieldRa(3) | fieldRb(5), [](FXCoreCore& c) { c.creg[5] = 130; },
         [](Snapshot& s) { s.creg[3] = s.mreg[2]; }},
        {"LDMX of -1 reads MREG127", opWord(LDMX) | fieldRa(3) | fieldRb(5), [](FXCoreCore& c) { c.creg[5] = -1; },
         [](Snapshot& s) { s.creg[3] = s.mreg[127]; }},
        {"LDMX of 0x7FFFFF80 reads MREG0", opWord(LDMX) | fieldRa(3) | fieldRb(5),
         [](FXCoreCore& c) { c.creg[5] = 0x7FFFFF80; }, [](Snapshot& s) { s.creg[3] = s.mreg[0]; }},
        {"LDMX index register is also the destination", opWord(LDMX) | fieldRa(5) | fieldRb(5),
         [](FXCoreCore& c) { c.creg[5] = 64 + 128; }, [](Snapshot& s) { s.creg[5] = s.mreg[64]; }},
    });
}

// Reads of OUT1 and of indices 49 and up give 0, and the sample counter reads 4321 rather than the
// filled value. Writes reach only some SFRs and the rest leave the state as it was. A shift amount
// keeps only its low bits, so 40 becomes 8.
TEST(InstructionMove, SpecialFunctionRegisters) {
    checkInstructions({
        {"LDSF IN0", ldsf(3, 0), fillSfr, [](Snapshot& s) { s.creg[3] = 0x100; }},
        {"LDSF OUT1 reads 0", ldsf(3, 5), fillSfr, [](Snapshot& s) { s.creg[3] = 0; }},
        {"LDSF sample counter", ldsf(3, 46), fillSfr, [](Snapshot& s) { s.creg[3] = 4321; }},
        {"LDSF noise", ldsf(3, 47), fillSfr, [](Snapshot& s) { s.creg[3] = 0x100 + 47; }},
        {"LDSF 48", ldsf(3, 48), fillSfr, [](Snapshot& s) { s.creg[3] = 0x100 + 48; }},
        {"LDSF 49 reads 0", ldsf(3, 49), fillSfr, [](Snapshot& s) { s.creg[3] = 0; }},
        {"LDSF 63 reads 0", ldsf(3, 63), fillSfr, [](Snapshot& s) { s.creg[3] = 0; }},
        {"LDSF into ACC32", ldsf(16, 28), fillSfr, [](Snapshot& s) { s.acc32 = 0x100 + 28; }},
        {"STSF shift is masked", stsf(3, 12), [](FXCoreCore& c) { c.creg[3] = 40; },
         [](Snapshot& s) { s.sfr[12] = 8; }},
        {"STSF OUT1", stsf(3, 5), [](FXCoreCore& c) { c.creg[3] = 0x40000000; },
         [](Snapshot& s) {
             // Writing SFR 5 also sets the second output sample.
             s.sfr[5] = 0x40000000;
             s.out[1] = 0x40000000;
         }},
        {"STSF LFO rate", stsf(3, 28), nullptr, [](Snapshot& s) { s.sfr[28] = s.creg[3]; }},
        {"STSF ramp rate", stsf(3, 33), nullptr, [](Snapshot& s) { s.sfr[33] = s.creg[3]; }},
        {"STSF tap maximum", stsf(3, 44), nullptr, [](Snapshot& s) { s.sfr[44] = s.creg[3]; }},
        {"STSF IN0 ignored", stsf(3, 0), nullptr, [](Snapshot&) {}},
        {"STSF raw pot ignored", stsf(3, 16), nullptr, [](Snapshot&) {}},
        {"STSF LFO output ignored", stsf(3, 34), nullptr, [](Snapshot&) {}},
        {"STSF tap period ignored", stsf(3, 45), nullptr, [](Snapshot&) {}},
        {"STSF sample counter ignored", stsf(3, 46), nullptr, [](Snapshot&) {}},
        {"STSF 48 ignored", stsf(3, 48), nullptr, [](Snapshot&) {}},
        {"STSF 63 ignored", stsf(3, 63), nullptr, [](Snapshot&) {}},
    });
}

TEST(InstructionMove, Acc64Halves) {
    // Both halves are distinct, so each load and store shows which half it touched.
    auto acc = [](FXCoreCore& c) { c.acc64 = int64_t(0x123456789ABCDEF0ULL); };
    // LDLH and LDLL copy one half into A. STLH and STLL replace one half and keep the other, and
    // STLL writes INT_MIN as 0x80000000 into the low half only.
    checkInstructions({
        {"LDLH", opWord(LDLH) | fieldRa(3), acc, [](Snapshot& s) { s.creg[3] = 0x12345678; }},
        {"LDLL", opWord(LDLL) | fieldRa(3), acc, [](Snapshot& s) { s.creg[3] = int32_t(0x9ABCDEF0); }},
        {"STLH", opWord(STLH) | fieldRa(3),
         [&](FXCoreCore& c) {
             acc(c);
             // -1 as the upper half gives 0xFFFFFFFF above the kept low half.
             c.creg[3] = -1;
         },
         [](Snapshot& s) { s.acc64 = int64_t(0xFFFFFFFF9ABCDEF0ULL); }},
        {"STLL", opWord(STLL) | fieldRa(3),
         [&](FXCoreCore& c) {
             acc(c);
             c.creg[3] = 0x11223344;
         },
         [](Snapshot& s) { s.acc64 = 0x1234567811223344LL; }},
        {"STLL does not sign-extend", opWord(STLL) | fieldRa(3),
         [&](FXCoreCore& c) {
             acc(c);
             c.creg[3] = kIntMin;
         },
         [](Snapshot& s) { s.acc64 = 0x1234567880000000LL; }},
        {"CLRL", opWord(CLRL), acc, [](Snapshot& s) { s.acc64 = 0; }},
    });
}

// LDL8 takes the upper 32 bits, multiplies by 8 and saturates, and the low half is dropped. -1 has
// upper half -1, so -8. 2^35 has upper half 8, so 64. 2^60 has upper half 2^28, and 2^31 clips to
// kIntMax. -2^60 - 1 has upper half -2^28 - 1, which clips to kIntMin.
TEST(InstructionMove, Ldl8ScalesTheUpperHalfByEight) {
    struct Case {
        int64_t acc64;
        int32_t out;
    } cases[] = {
        {int64_t(1) << 60, kIntMax},
        {-(int64_t(1) << 60), kIntMin},
        {-(int64_t(1) << 60) - 1, kIntMin},
        {int64_t(1) << 35, 64},
        {-1, -8},
        {int64_t(0x0FFFFFFF) << 32 | 0xFFFFFFFF, 0x7FFFFFF8},
        {kInt64Max, kIntMax},
        {kInt64Min, kIntMin},
    };
    // Each check gets its own copies of the preset and the expected R3.
    for (const Case& c : cases) {
        const int64_t acc = c.acc64;
        const int32_t out = c.out;
        checkInstruction({"LDL8", opWord(LDL8) | fieldRa(3), [=](FXCoreCore& core) { core.acc64 = acc; },
                          [=](Snapshot& s) { s.creg[3] = out; }});
    }
}

// LDHK puts the constant in the upper half and zeroes the lower half: 0x8000 gives INT_MIN and
// 0x1234 gives 0x12340000.
TEST(InstructionMove, Ldhk) {
    checkInstructions({
        {"LDHK 0x8000", opWord(LDHK) | fieldRa(3) | fieldK16(0x8000), nullptr,
         [](Snapshot& s) { s.creg[3] = kIntMin; }},
        {"LDHK into ACC32", opWord(LDHK) | fieldRa(16) | fieldK16(0x1234), nullptr,
         [](Snapshot& s) { s.acc32 = 0x12340000; }},
    });
}

// Offsets count from the delay pointer and wrap at 32768 words: B = -1 and offset 0x7FFF read one
// word below it, and 32768 + 2 reads two above. Stores keep the upper 16 bits of the stored
// register, so 0x12345678 stores 0x1234. LDDA and STDA use an absolute address masked to 15 bits,
// so 0x18005 is word 5.
TEST(InstructionMove, DelayMemoryLoadsAndStores) {
    checkInstructions({
        {"LDD", opWord(LDD) | fieldRa(3) | fieldOff15(10), nullptr,
         [](Snapshot& s) { s.creg[3] = wordValue(s.delay[delayIndex(10)]); }},
        {"LDD wraps", opWord(LDD) | fieldRa(3) | fieldOff15(0x7FFF), nullptr,
         [](Snapshot& s) { s.creg[3] = wordValue(s.delay[0x1233]); }},
        {"STD keeps the upper half", opWord(STD) | fieldRa(3) | fieldOff15(10),
         [](FXCoreCore& c) { c.creg[3] = 0x12345678; }, [](Snapshot& s) { s.delay[delayIndex(10)] = 0x1234; }},
        {"LDDX with a negative offset", opWord(LDDX) | fieldRa(3) | fieldRb(5), [](FXCoreCore& c) { c.creg[5] = -1; },
         [](Snapshot& s) { s.creg[3] = wordValue(s.delay[0x1233]); }},
        {"LDDX with a large offset", opWord(LDDX) | fieldRa(3) | fieldRb(5),
         [](FXCoreCore& c) { c.creg[5] = 32768 + 2; }, [](Snapshot& s) { s.creg[3] = wordValue(s.delay[0x1236]); }},
        {"STDX stores B at offset A", opWord(STDX) | fieldRa(3) | fieldRb(5),
         [](FXCoreCore& c) {
             c.creg[3] = 10;
             // STDX takes the offset from A and the value from B.
             c.creg[5] = 0x7ABC1234;
         },
         [](Snapshot& s) { s.delay[delayIndex(10)] = 0x7ABC; }},
        {"STDX with a negative offset", opWord(STDX) | fieldRa(3) | fieldRb(5),
         [](FXCoreCore& c) {
             c.creg[3] = -1;
             // -0x10000 is 0xFFFF0000, whose upper half is the word -1.
             c.creg[5] = -0x10000;
         },
         [](Snapshot& s) { s.delay[0x1233] = -1; }},
        {"LDDA absolute", opWord(LDDA) | fieldRa(3) | fieldRb(5), [](FXCoreCore& c) { c.creg[5] = 0x18005; },
         [](Snapshot& s) { s.creg[3] = wordValue(s.delay[5]); }},
        {"STDA stores B at address A", opWord(STDA) | fieldRa(3) | fieldRb(5),
         [](FXCoreCore& c) {
             c.creg[3] = 0x18005;
             // The upper half 0x8001 is stored, and the 0xFFFF below it is dropped.
             c.creg[5] = int32_t(0x8001FFFF);
         },
         [](Snapshot& s) { s.delay[5] = int16_t(0x8001); }},
        {"LDDX offset register is also the destination", opWord(LDDX) | fieldRa(5) | fieldRb(5),
         [](FXCoreCore& c) { c.creg[5] = 3; }, [](Snapshot& s) { s.creg[5] = wordValue(s.delay[delayIndex(3)]); }},
    });
}

} // namespace
} // namespace fxcore::test
