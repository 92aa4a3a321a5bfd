// The all-pass pairs: the read half leaves the tap in R15 and adds it scaled
// into ACC32; the write half stores ACC32 and adds R15 back.

#include "EngineTestSupport.h"

namespace fxcore::test {
namespace {

// The mask keeps the tap index within 0..32767, so an offset past the end wraps to the start of
// delay memory.
constexpr int kOff = 7;
constexpr int kTap = (kFilledDelayPtr + kOff) & 0x7FFF;

// Inputs for one case: R3 supplies the coefficient in the register forms and R5 the offset in the
// register-offset forms.
struct Operands {
    int32_t acc32;
    int32_t a; // R3
    int32_t b; // R5
    int32_t r15;
    int16_t tap; // delay word at offset kOff
};

// The setup lambda copies the operands into the core before the word runs, placing the delay word
// at kTap; the expectation lambda edits the snapshot the result is compared with.
InstructionCase passCase(const char* label, uint32_t word, Operands in, std::function<void(Snapshot&)> expect) {
    return {label, word,
            [=](FXCoreCore& c) {
                c.acc32 = in.acc32;
                c.creg[3] = in.a;
                c.creg[5] = in.b;
                c.creg[15] = in.r15;
                c.delayMem[kTap] = in.tap;
            },
            std::move(expect)};
}

// kd encodes a constant coefficient, rd takes the coefficient from Ra, and both use the fixed
// offset kOff; rr takes the coefficient from Ra and the offset from Rb.
constexpr uint32_t kd(Op op, int k8) { return opWord(op) | fieldK8(k8) | fieldOff15(kOff); }
constexpr uint32_t rd(Op op, unsigned ra = 3) { return opWord(op) | fieldRa(ra) | fieldOff15(kOff); }
constexpr uint32_t rr(Op op, unsigned ra = 3, unsigned rb = 5) { return opWord(op) | fieldRa(ra) | fieldRb(rb); }

TEST(InstructionAllPass, ConstantCoefficientKeepsItsSign) {
    checkInstructions({
        passCase("APRDK", kd(APRDK, 0x40), {0x10000000, 0, 0, 0, 0x4000},
                 [](Snapshot& s) {
                     s.acc32 = 0x30000000;
                     s.creg[15] = 0x40000000;
                 }),
        passCase("APRDK saturates up", kd(APRDK, 0x40), {kIntMax, 0, 0, 0, 0x7FFF},
                 [](Snapshot& s) {
                     s.acc32 = kIntMax;
                     s.creg[15] = 0x7FFF0000;
                 }),
        passCase("APRDK saturates down", kd(APRDK, -128), {kIntMin, 0, 0, 0, 0x7FFF},
                 [](Snapshot& s) {
                     s.acc32 = kIntMin;
                     s.creg[15] = 0x7FFF0000;
                 }),
        passCase("APRDK INT_MIN squared", kd(APRDK, -128), {0, 0, 0, 0, -32768},
                 [](Snapshot& s) {
                     s.acc32 = kIntMax;
                     s.creg[15] = kIntMin;
                 }),
        passCase("APWDK", kd(APWDK, 0x40), {0x12345678, 0, 0, 0x01000000, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = 0x1234;
                     s.acc32 = 0x0A1A2B3C;
                 }),
        passCase("APWDK saturates up", kd(APWDK, 0x40), {0x40000000, 0, 0, 0x70000000, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = 0x4000;
                     s.acc32 = kIntMax;
                 }),
        passCase("APWDK saturates down", kd(APWDK, -128), {0x7FFF0000, 0, 0, kIntMin, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = 0x7FFF;
                     s.acc32 = kIntMin;
                 }),
        passCase("APWDK INT_MIN squared", kd(APWDK, -128), {kIntMin, 0, 0, -1, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = int16_t(0x8000);
                     s.acc32 = kIntMax - 1;
                 }),
    });
}

TEST(InstructionAllPass, RegisterCoefficientIsNegatedInTheReadHalf) {
    checkInstructions({
        passCase("APRD", rd(APRD), {0x10000000, 0x40000000, 0, 0, 0x4000},
                 [](Snapshot& s) {
                     s.acc32 = -0x10000000;
                     s.creg[15] = 0x40000000;
                 }),
        passCase("APRD INT_MIN coefficient", rd(APRD), {0, kIntMin, 0, 0, 0x4000},
                 [](Snapshot& s) {
                     s.acc32 = 0x3FFFFFFF;
                     s.creg[15] = 0x40000000;
                 }),
        passCase("APRD saturates down", rd(APRD), {kIntMin, 0x40000000, 0, 0, 0x7FFF},
                 [](Snapshot& s) {
                     s.acc32 = kIntMin;
                     s.creg[15] = 0x7FFF0000;
                 }),
        passCase("APRD saturates up", rd(APRD), {kIntMax, 0x40000000, 0, 0, -32768},
                 [](Snapshot& s) {
                     s.acc32 = kIntMax;
                     s.creg[15] = kIntMin;
                 }),
        passCase("APRD coefficient R15 is read before R15 is written", rd(APRD, 15), {0, 0, 0, 0x40000000, 0x2000},
                 [](Snapshot& s) {
                     s.acc32 = -0x10000000;
                     s.creg[15] = 0x20000000;
                 }),
        passCase("APRD coefficient ACC32", rd(APRD, 16), {0x40000000, 0, 0, 0, 0x4000},
                 [](Snapshot& s) {
                     s.acc32 = 0x20000000;
                     s.creg[15] = 0x40000000;
                 }),
        passCase("APWD INT_MIN squared", rd(APWD), {kIntMin, kIntMin, 0, 0, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = int16_t(0x8000);
                     s.acc32 = kIntMax;
                 }),
        passCase("APWD", rd(APWD), {0x20000000, 0x40000000, 0, 0x10000000, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = 0x2000;
                     s.acc32 = 0x20000000;
                 }),
        passCase("APWD saturates down", rd(APWD), {kIntMin, kIntMax, 0, kIntMin, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = int16_t(0x8000);
                     s.acc32 = kIntMin;
                 }),
        passCase("APWD coefficient R15", rd(APWD, 15), {0x40000000, 0, 0, 0x40000000, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = 0x4000;
                     s.acc32 = 0x60000000;
                 }),
    });
}

TEST(InstructionAllPass, RegisterOffsetForms) {
    checkInstructions({
        passCase("APRX with a negative offset", rr(APRX), {0, 0x40000000, -1, 0, 0},
                 [](Snapshot& s) {
                     // Rb = -1 addresses the word one below the pointer, whose contents come from
                     // the filled delay memory, so the expectation is computed from that word
                     // rather than written out.
                     const int32_t d = wordValue(s.delay[kFilledDelayPtr - 1]);
                     s.acc32 = FXCoreCore::mulS31(d, -0x40000000);
                     s.creg[15] = d;
                 }),
        passCase("APRX offset R15 is read before R15 is written", rr(APRX, 3, 15), {0x100, 0, 0, kOff, 0x4000},
                 [](Snapshot& s) {
                     s.acc32 = 0x100; // A = R3 = 0
                     s.creg[15] = 0x40000000;
                 }),
        passCase("APRX saturates", rr(APRX), {kIntMax, kIntMin, kOff, 0, 0x4000},
                 [](Snapshot& s) {
                     s.acc32 = kIntMax;
                     s.creg[15] = 0x40000000;
                 }),
        passCase("APWX", rr(APWX), {0x12345678, 0x40000000, kOff, 0, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = 0x1234;
                     s.acc32 = 0x091A2B3C;
                 }),
        passCase("APWX offset ACC32", rr(APWX, 3, 16), {0x00050000, 0x40000000, 0, 7, 0},
                 [](Snapshot& s) {
                     s.delay[(kFilledDelayPtr + 0x50000) & 0x7FFF] = 0x0005;
                     s.acc32 = 0x00028000 + 7;
                 }),
        passCase("APWX saturates", rr(APWX), {kIntMin, kIntMin, kOff, 1, 0},
                 [](Snapshot& s) {
                     s.delay[kTap] = int16_t(0x8000);
                     s.acc32 = kIntMax;
                 }),
    });
}

TEST(InstructionAllPass, MemoryRegisterFormsKeepAll32Bits) {
    const uint32_t aprm = opWord(APRM) | fieldRa(3) | fieldM7(100);
    const uint32_t apwm = opWord(APWM) | fieldRa(3) | fieldM7(100);
    checkInstructions({
        {"APRM", aprm,
         [](FXCoreCore& c) {
             c.acc32 = 0;
             c.creg[3] = 0x40000000;
             c.mreg[100] = 0x12345679;
         },
         [](Snapshot& s) {
             s.acc32 = -0x091A2B3D;
             s.creg[15] = 0x12345679;
         }},
        {"APRM saturates", aprm,
         [](FXCoreCore& c) {
             c.acc32 = kIntMin;
             c.creg[3] = kIntMax;
             c.mreg[100] = kIntMax;
         },
         [](Snapshot& s) {
             s.acc32 = kIntMin;
             s.creg[15] = kIntMax;
         }},
        {"APWM", apwm,
         [](FXCoreCore& c) {
             c.acc32 = 0x12345679;
             c.creg[3] = 0x40000000;
             c.creg[15] = 0;
         },
         [](Snapshot& s) {
             s.mreg[100] = 0x12345679;
             s.acc32 = 0x091A2B3C;
         }},
        {"APWM coefficient is the memory register it overwrites", opWord(APWM) | fieldRa(18) | fieldM7(0),
         [](FXCoreCore& c) {
             c.acc32 = 0x20000000;
             c.mreg[0] = 0x40000000;
             c.creg[15] = 0x01000000;
         },
         [](Snapshot& s) {
             s.mreg[0] = 0x20000000;
             s.acc32 = 0x11000000;
         }},
        {"APWM coefficient ACC32", opWord(APWM) | fieldRa(16) | fieldM7(100),
         [](FXCoreCore& c) {
             c.acc32 = 0x40000000;
             c.creg[15] = 0x01000000;
         },
         [](Snapshot& s) {
             s.mreg[100] = 0x40000000;
             s.acc32 = 0x21000000;
         }},
        {"APWM saturates", apwm,
         [](FXCoreCore& c) {
             c.acc32 = kIntMin;
             c.creg[3] = kIntMin;
             c.creg[15] = 1;
         },
         [](Snapshot& s) {
             s.mreg[100] = kIntMin;
             s.acc32 = kIntMax;
         }},
    });
}

// A read half and a write half run as a program: the word that the write half
// stores in one sample is the read half's tap in the next.
using AllPassRunTest = CoreTest;

TEST_F(AllPassRunTest, PairFormsAnAllPassOverSamples) {
    // ACC32 <- IN0; APRDK k, 1; APWDK k, 0; OUT0 <- ACC32
    load({ldsf(16, SFR_IN0), opWord(APRDK) | fieldK8(0x40) | fieldOff15(1),
          opWord(APWDK) | fieldK8(0x40) | fieldOff15(0), stsf(16, SFR_OUT0)});
    const float impulse[4] = {0.5f, 0, 0, 0};
    core.run(impulse);
    // Sample 0: d = 0, ACC32 = 0.5; stored 0.5; ACC32 = 0.5 * 0.5 + 0 = 0.25.
    EXPECT_EQ(core.out[0], 0x20000000);
    // A null input is expected to act as a silent sample, as the sample-1 arithmetic below
    // assumes.
    core.run(nullptr);
    // Sample 1: d = 0.5 (stored one sample ago); ACC32 = 0 + 0.25; stored 0.25;
    // ACC32 = 0.5 * 0.25 + 0.5 = 0.625.
    EXPECT_EQ(core.out[0], 0x50000000);
    // R15 still holds the tap read in the last sample, 0.5.
    EXPECT_EQ(core.creg[15], 0x40000000);
}

} // namespace
} // namespace fxcore::test
