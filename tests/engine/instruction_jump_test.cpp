// Conditional and unconditional jumps: conditions, the index step returns,
// and jumps inside a running program.

#include "EngineTestSupport.h"

namespace fxcore::test {
namespace {

// JNN, JN, JNZ and JZ test only A, which is why JZ with ACC32 = 5 still jumps. JSD jumps when A
// and ACC32 differ in sign, with 0 counting as non-negative, so 0 against kIntMin jumps.
TEST(InstructionJump, ConditionsAndReturnedIndex) {
    struct Case {
        const char* label;
        Op op;
        int32_t a;
        int32_t acc32;
        bool taken;
    } cases[] = {
        {"JNN 0", JNN, 0, 0, true},
        {"JNN -1", JNN, -1, 0, false},
        {"JNN INT_MAX", JNN, kIntMax, 0, true},
        {"JNN INT_MIN", JNN, kIntMin, 0, false},
        {"JN -1", JN, -1, 0, true},
        {"JN 0", JN, 0, 0, false},
        {"JN INT_MIN", JN, kIntMin, 0, true},
        {"JNZ 0", JNZ, 0, 0, false},
        {"JNZ 1", JNZ, 1, 0, true},
        {"JNZ INT_MIN", JNZ, kIntMin, 0, true},
        {"JZ 0", JZ, 0, 5, true},
        {"JZ -1", JZ, -1, 0, false},
        {"JSD + -", JSD, 5, -3, true},
        {"JSD + +", JSD, 5, 3, false},
        {"JSD - -", JSD, -1, -1, false},
        {"JSD 0 INT_MIN", JSD, 0, kIntMin, true},
        {"JSD INT_MIN 0", JSD, kIntMin, 0, true},
        {"JSD 0 0", JSD, 0, 0, false},
        {"JMP", JMP, 0, 0, true},
    };
    // Each condition runs with skips of 0, 5 and 4095. A taken jump returns 1 + skip from index 0;
    // with skip 0 it lands on the next word, just as an untaken jump does.
    for (const Case& c : cases)
        for (unsigned skip : {0u, 5u, 4095u}) {
            const int32_t a = c.a, acc = c.acc32;
            // JMP takes no register, so its Ra field is left zero.
            const uint32_t word = opWord(c.op) | (c.op == JMP ? 0 : fieldRa(3)) | fieldSkip(skip);
            checkInstruction({c.label, word,
                              [=](FXCoreCore& core) {
                                  core.creg[3] = a;
                                  core.acc32 = acc;
                              },
                              [](Snapshot&) {}, c.taken ? int(1 + skip) : 1});
        }
}

TEST(InstructionJump, JsdAgainstAcc32ItselfNeverJumps) {
    // Comparing ACC32 with itself always finds equal signs, so the jump is never taken for any
    // value.
    for (int32_t acc : {0, -1, kIntMin, kIntMax})
        checkInstruction({"JSD ACC32", opWord(JSD) | fieldRa(16) | fieldSkip(3),
                          [=](FXCoreCore& core) { core.acc32 = acc; }, [](Snapshot&) {}, 1});
}

using JumpRunTest = CoreTest;

TEST_F(JumpRunTest, StepReturnsIndexPlusOnePlusSkip) {
    load({kNop, kNop, kNop, kNop, kNop, opWord(JZ) | fieldRa(3) | fieldSkip(9), opWord(JMP) | fieldSkip(1000), kNop});
    core.creg[3] = 0;
    // The returned index is the current one plus 1 plus skip when taken: 5 + 1 + 9 = 15, and for
    // the JMP at 6 it is 6 + 1 + 1000 = 1007.
    EXPECT_EQ(core.step(5), 15);
    core.creg[3] = 1;
    EXPECT_EQ(core.step(5), 6);
    EXPECT_EQ(core.step(6), 1007);
    EXPECT_EQ(core.step(7), 8);
    EXPECT_EQ(core.step(1023), 1024); // a word 0 (ABS R0) past the program's end
}

TEST_F(JumpRunTest, AJumpPastTheEndEndsTheSample) {
    load({0xB8000FFFu});
    for (int i = 0; i < 3; ++i) core.run(nullptr);
    // Each run counts one sample even though the jump leaves the program at once.
    EXPECT_EQ(core.sampleCounter, 3);

    load({opWord(JMP) | fieldSkip(4095), addk(16, 1)});
    core.run(nullptr);
    // The jump of 4095 passes the ADDK, and the count restarting at 1 shows that load starts the
    // core afresh.
    EXPECT_EQ(core.acc32, 0);
    EXPECT_EQ(core.sampleCounter, 1);
}

TEST_F(JumpRunTest, SkippedWordsDoNotRun) {
    // if R3 == 0 skip the +1: ACC32 grows by 16 or 17 per sample
    load({opWord(JZ) | fieldRa(3) | fieldSkip(1), addk(16, 1), addk(16, 16)});
    // R3 is 0 on the first run, so the +1 is skipped; the second run adds 1 + 16 to reach 33.
    core.run(nullptr);
    EXPECT_EQ(core.acc32, 16);
    core.creg[3] = 1;
    core.run(nullptr);
    EXPECT_EQ(core.acc32, 33);
}

TEST_F(JumpRunTest, AFullProgramRunsEveryWord) {
    // All 1024 words execute each sample, with no jump needed to reach the end.
    load(std::vector<uint32_t>(1024, addk(16, 1)));
    core.run(nullptr);
    EXPECT_EQ(core.acc32, 1024);
    core.run(nullptr);
    EXPECT_EQ(core.acc32, 2048);
}

TEST_F(JumpRunTest, WordsBeyondTheProgramLengthDoNotRun) {
    load({addk(16, 1), addk(16, 1)});
    // Written straight into program memory without changing programLength, so only the two loaded
    // words count and ACC32 reaches 2.
    core.program[2] = addk(16, 100); // in memory, but past programLength
    core.run(nullptr);
    EXPECT_EQ(core.acc32, 2);
}

} // namespace
} // namespace fxcore::test
