// Modulated delay reads (LFOTAP, XFTAP, FRTAP) and the user outputs (SETU).

#include "EngineTestSupport.h"

#include <utility>
#include <vector>

namespace fxcore::test {
namespace {

constexpr int kOff = 7;

// This is the delay index of offset kOff + i, wrapped by the 15-bit mask, so a negative i lands
// below the tap.
int tapIndex(int i) { return (kFilledDelayPtr + kOff + i) & 0x7FFF; }

// Delay words at offsets kOff + i.
using Words = std::vector<std::pair<int, int16_t>>;

void putWords(FXCoreCore& c, const Words& words) {
    for (const auto& [i, w] : words) c.delayMem[tapIndex(i)] = w;
}

// ---- LFOTAP ----------------------------------------------------------------

struct LfoTapCase {
    const char* label;
    // Ranges over 0..7 and names SFR 34 + lfo.
    unsigned lfo;
    bool invert;
    int32_t lfoValue; // SFR 34 + lfo
    // Sweep depth in words, taken from bits 30..16.
    int32_t r15;
    Words words;
    int32_t result;
};

void checkLfoTap(const LfoTapCase& c) {
    checkInstruction({c.label, opWord(LFOTAP) | fieldLfo(c.lfo, c.invert) | fieldOff15(kOff),
                      [c](FXCoreCore& core) {
                          // Every LFO output gets a distinct value first, so reading the wrong one
                          // changes the result.
                          for (int i = 34; i <= 41; ++i) core.sfr[i] = 0x7000 + i;
                          core.sfr[34 + c.lfo] = c.lfoValue;
                          core.creg[15] = c.r15;
                          putWords(core, c.words);
                      },
                      [c](Snapshot& s) { s.acc32 = c.result; }});
}

// The tap moves depth * (v + 2^31) / 2^32 words past kOff, where v is the LFO value, or its
// negation when inverted. The two words around that point are blended into the upper half. With
// depth 10, v = 2^30 gives 7.5, halfway between 0x1000 and 0x2000, and inverted it gives 2.5.
// INT_MIN gives 0, but negated it becomes INT_MAX, just short of the far end.
TEST(InstructionLfoTap, SweepsTheTapOverTheDepthInR15) {
    const LfoTapCase cases[] = {
        {"depth 0 reads the tap itself", 0, false, 0x12345678, 0, {{0, 0x2345}}, 0x23450000},
        {"depth 0 inverted", 2, true, kIntMin, 0, {{0, -2}}, wordValue(-2)},
        {"LFO at 0 reads the middle", 0, false, 0, 100 << 16, {{50, 0x1357}, {51, 0x7000}}, 0x13570000},
        {"LFO at one half", 1, false, 0x40000000, 10 << 16, {{7, 0x1000}, {8, 0x2000}}, 0x18000000},
        {"inverted LFO at one half", 1, true, 0x40000000, 10 << 16, {{2, 0x1000}, {3, 0x3000}}, 0x20000000},
        {"LFO at INT_MIN reads the tap itself", 3, false, kIntMin, 10 << 16, {{0, 0x0777}}, 0x07770000},
        {"inverted INT_MIN is INT_MAX: the far end", 3, true, kIntMin, 4 << 16, {{3, 0x1000}, {4, 0x2000}}, 0x1FFFFFFF},
        {"depth takes bits 30..16 of R15", 0, false, 0, int32_t(0x8005FFFF), {{2, 0x1000}, {3, 0x3000}}, 0x20000000},
        {"largest depth", 0, false, kIntMax, 0x7FFF << 16, {{32766, 0}, {32767, 0x4000}}, 1073733632},
    };
    for (const LfoTapCase& c : cases) checkLfoTap(c);
}

// Only the selected register is 0, which reads offset 50 of depth 100. Every other holds INT_MIN,
// which would read offset 0 and its 0x1111.
TEST(InstructionLfoTap, LfoNumberSelectsSineOrCosineRegister) {
    for (unsigned n = 0; n < 8; ++n) {
        checkInstruction({"LFO number", opWord(LFOTAP) | fieldLfo(n, false) | fieldOff15(kOff),
                          [n](FXCoreCore& core) {
                              for (unsigned m = 0; m < 8; ++m) core.sfr[34 + m] = m == n ? 0 : kIntMin;
                              core.creg[15] = 100 << 16;
                              putWords(core, {{0, 0x1111}, {50, 0x5555}});
                          },
                          [](Snapshot& s) { s.acc32 = 0x55550000; }});
    }
}

// ---- XFTAP -----------------------------------------------------------------

struct XfTapCase {
    const char* label;
    unsigned ramp;
    // Ranges over 0..3 and picks a window of 512, 1024, 2048 or 4096 words.
    unsigned sizeCode;
    uint32_t rampValue;
    Words words;
    int32_t result;
};

void checkXfTap(const XfTapCase& c) {
    checkInstruction({c.label, opWord(XFTAP) | fieldRamp(c.ramp, c.sizeCode) | fieldOff15(kOff),
                      [c](FXCoreCore& core) {
                          core.ramp[c.ramp] = int32_t(c.rampValue);
                          core.ramp[1 - c.ramp] = 0x40000000; // the other ramp, never read
                          putWords(core, c.words);
                      },
                      [c](Snapshot& s) { s.acc32 = c.result; }});
}

// The second head sits half a window past the first. At ramp 0 the first head, on the 0x7FFF at
// offset 0, has no gain, and the second has full gain.
TEST(InstructionXfTap, RampAtZeroHearsOnlyTheSecondHead) {
    // Words at half of each window size; the size code picks one of them.
    const Words words = {{0, 0x7FFF}, {256, 0x1000}, {512, 0x2000}, {1024, 0x3000}, {2048, 0x4000}};
    for (unsigned r = 0; r < 2; ++r)
        for (unsigned s = 0; s < 4; ++s) {
            // The word at half the window for size code s, in the upper half.
            const int32_t half = int32_t((s + 1) * 0x1000) << 16;
            checkXfTap({"ramp 0", r, s, 0, words, half - 1}); // mulS31(y, INT_MAX)
        }
}

// The first head sits at ramp / 2^32 of the window and the second half a window further, modulo
// the window. At one half, only the first head is heard, at L/2 = 256. At a quarter, the heads at
// 128 and 384 get equal gain, so (0x2000 + 0x6000) / 2 = 0x4000. At three quarters of 1024 words,
// they sit at 768 and 256.
TEST(InstructionXfTap, Crossfade) {
    const XfTapCase cases[] = {
        {"half way: only the first head, at L/2", 0, 0, 0x80000000u, {{0, 0x7FFF}, {256, 0x4000}}, 0x3FFFFFFF},
        {"quarter: both heads at equal gain", 0, 0, 0x40000000u, {{128, 0x2000}, {384, 0x6000}}, 0x40000000},
        {"three quarters, 1024 window", 1, 1, 0xC0000000u, {{768, 0x2000}, {256, 0x6000}}, 0x40000000},
        {"quarter, 4096 window", 1, 3, 0x40000000u, {{1024, -0x2000}, {3072, -0x6000}}, -0x40000000},
        {"fractional positions",
         0,
         0,
         0x00400000u,
         {{0, 0x1000}, {1, 0x2000}, {256, 0x4000}, {257, 0x4000}},
         0x3FEC0000},
    };
    for (const XfTapCase& c : cases) checkXfTap(c);
}

// ---- FRTAP -----------------------------------------------------------------

struct FrTapCase {
    const char* label;
    int32_t a;
    Words words;
    int32_t result;
};

// A's upper 16 bits are a whole word offset past kOff, and its low 16 bits are the fraction toward
// the next word. The step between the two words, in the upper half, saturates to 32 bits, so from
// -32768 to 32767 it is kIntMax, not 0xFFFF0000. A whole part of 0xFFFF wraps to one word below
// the tap.
TEST(InstructionFrTap, InterpolatesAt16Point16Offsets) {
    const FrTapCase cases[] = {
        {"whole offset", 0x00030000, {{3, 0x1234}, {4, 0x7000}}, 0x12340000},
        {"midpoint", 0x00038000, {{3, 0x1000}, {4, 0x1001}}, 0x10008000},
        {"negative step of one word", 0x00000001, {{0, 0}, {1, -1}}, -1},
        {"negative step midpoint", 0x00008000, {{0, 3}, {1, 0}}, 0x18000},
        {"-1 to +1 saturates the step", 0x0000FFFF, {{0, -32768}, {1, 32767}}, -32769},
        {"+1 to -1 saturates the step", 0x0000FFFF, {{0, 32767}, {1, -32768}}, -32768},
        {"largest whole offset wraps", int32_t(0xFFFF0000), {{-1, 0x0ABC}, {0, 0x7000}}, 0x0ABC0000},
        {"largest offset, midpoint", int32_t(0xFFFF8000), {{-1, 0x1000}, {0, 0x3000}}, 0x20000000},
    };
    for (const FrTapCase& c : cases)
        checkInstruction({c.label, opWord(FRTAP) | fieldRa(3) | fieldOff15(kOff),
                          [c](FXCoreCore& core) {
                              core.creg[3] = c.a;
                              putWords(core, c.words);
                          },
                          [c](Snapshot& s) { s.acc32 = c.result; }});
}

// ---- SETU ------------------------------------------------------------------

TEST(InstructionSetu, CopiesTheNamedBitOfAIntoAUserOutput) {
    for (unsigned user = 0; user < 2; ++user)
        for (unsigned bit = 0; bit < 32; ++bit) {
            const uint32_t word = setu(3, user, bit);
            checkInstruction({"SETU on", word,
                              [=](FXCoreCore& c) {
                                  // The output starts opposite to the expected value. A holds only
                                  // the named bit, or every bit but it, so only that bit decides.
                                  c.userOut[user] = 0;
                                  c.creg[3] = int32_t(1u << bit);
                              },
                              [=](Snapshot& s) { s.userOut[user] = 1; }});
            checkInstruction({"SETU off", word,
                              [=](FXCoreCore& c) {
                                  c.userOut[user] = 1;
                                  c.creg[3] = int32_t(~(1u << bit));
                              },
                              [=](Snapshot& s) { s.userOut[user] = 0; }});
        }
}

// In 0x25 the low five bits give bit 5, and bit 5 of the field picks user output 1. A = 0x20 has
// exactly bit 5 set.
TEST(InstructionSetu, Bits5To0Of0x25CopyBit5IntoUser1) {
    checkInstruction({"SETU 0x25", opWord(SETU) | fieldRa(3) | 0x25u,
                      [](FXCoreCore& c) {
                          c.userOut[0] = 0;
                          c.userOut[1] = 0;
                          c.creg[3] = 0x20;
                      },
                      [](Snapshot& s) { s.userOut[1] = 1; }});
    // Register number 16 reads ACC32, whose bit 31 is set by INT_MIN.
    checkInstruction({"SETU from ACC32", opWord(SETU) | fieldRa(16) | fieldUserBit(0, 31),
                      [](FXCoreCore& c) {
                          c.userOut[0] = 0;
                          c.acc32 = kIntMin;
                      },
                      [](Snapshot& s) { s.userOut[0] = 1; }});
}

} // namespace
} // namespace fxcore::test
