/*
 * Implements the engine-test helpers. regOf and Snapshot::reg map register numbers to fields,
 * Snapshot::of copies a core's state, differences describes each field that differs, and
 * checkInstruction runs one instruction word. It runs it on a fresh, distinctly filled core and
 * compares the result with a snapshot that the case's expect function has changed from the state
 * before the step.
 */
#include "EngineTestSupport.h"

#include "StateCompare.h"

#include <algorithm>
#include <sstream>

namespace fxcore::test {

// Numbers 0..15 are creg, 16 is acc32, 17 is flags, and 18 upward index mreg from 0, so 18 is
// mreg[0].
int32_t& regOf(FXCoreCore& core, unsigned n) {
    if (n < 16) return core.creg[n];
    if (n == 16) return core.acc32;
    if (n == 17) return core.flags;
    return core.mreg[n - 18];
}

// Snapshot{} zeroes every field before copying, and the delay vector receives all kDelayWords
// words of delay memory.
Snapshot Snapshot::of(const FXCoreCore& core) {
    Snapshot s{};
    std::copy(std::begin(core.creg), std::end(core.creg), s.creg);
    s.acc32 = core.acc32;
    s.flags = core.flags;
    std::copy(std::begin(core.mreg), std::end(core.mreg), s.mreg);
    std::copy(std::begin(core.sfr), std::end(core.sfr), s.sfr);
    s.acc64 = core.acc64;
    std::copy(std::begin(core.userOut), std::end(core.userOut), s.userOut);
    std::copy(std::begin(core.out), std::end(core.out), s.out);
    s.delayPtr = core.delayPtr;
    s.sampleCounter = core.sampleCounter;
    s.noiseState = core.noiseState;
    s.delay.assign(core.delayMem.get(), core.delayMem.get() + FXCoreCore::kDelayWords);
    return s;
}

// Uses the same numbering as regOf, so a case's setup and expect name a register by the same
// number.
int32_t& Snapshot::reg(unsigned n) {
    if (n < 16) return creg[n];
    if (n == 16) return acc32;
    if (n == 17) return flags;
    return mreg[n - 18];
}

std::string differences(const Snapshot& e, const Snapshot& a) {
    using fxtest::compareArray;
    using fxtest::compareValue;
    std::ostringstream os;
    // The counts passed to compareArray (16, 128, 49, 2 and 4) are the sizes of the Snapshot
    // arrays.
    compareArray(os, "creg", e.creg, a.creg, 16);
    compareValue(os, "acc32", e.acc32, a.acc32);
    compareValue(os, "flags", e.flags, a.flags);
    compareArray(os, "mreg", e.mreg, a.mreg, 128);
    compareArray(os, "sfr", e.sfr, a.sfr, 49);
    compareValue(os, "acc64", e.acc64, a.acc64);
    compareArray(os, "userOut", e.userOut, a.userOut, 2);
    compareArray(os, "out", e.out, a.out, 4);
    compareValue(os, "delayPtr", e.delayPtr, a.delayPtr);
    compareValue(os, "sampleCounter", e.sampleCounter, a.sampleCounter);
    compareValue(os, "noiseState", e.noiseState, a.noiseState);
    // The delay vectors are compared over their common length only.
    compareArray(os, "delay", e.delay.data(), a.delay.data(), std::min(e.delay.size(), a.delay.size()));
    return os.str();
}

// The mask keeps only bits 23..0, so the operation number above them is never changed.
uint32_t ignoredBits(OperandForm form) { return 0x00FFFFFFu & ~formFields(form); }

// Each register gets a different non-zero value, so reading or writing the wrong one shows up as a
// difference.
void fillDistinct(FXCoreCore& core) {
    for (int i = 0; i < 16; ++i) core.creg[i] = 0x01234567 + 0x11111 * i;
    core.acc32 = 0x0BADF00D;
    core.flags = 0x0105;
    for (int i = 0; i < 128; ++i) core.mreg[i] = -0x00765432 - 0x3333 * i;
    core.acc64 = 0x0123456789ABCDEFLL;
    core.userOut[0] = 0;
    core.userOut[1] = 1;
    core.delayPtr = kFilledDelayPtr;
    core.sampleCounter = 4321;
    for (int i = 0; i < FXCoreCore::kDelayWords; ++i) core.delayMem[i] = int16_t(0x3001 + i * 13);
}

void checkInstruction(const InstructionCase& c) {
    // The operation number is the word's bits from 25 up.
    const Operation* op = operationByNumber(c.word >> 25);
    ASSERT_NE(op, nullptr) << c.label;
    // The second word sets every bit the operation ignores; both words must give the same result.
    const uint32_t variants[] = {c.word, c.word | ignoredBits(op->form)};
    for (uint32_t word : variants) {
        SCOPED_TRACE(::testing::Message() << c.label << ", word 0x" << std::hex << word);
        // A new core for each word keeps the first run's effects out of the second.
        auto holder = std::make_unique<FXCoreCore>();
        FXCoreCore& core = *holder;
        ASSERT_TRUE(core.setProgram(&word, 1));
        // Filling happens after loading and before setup, so the case's operands replace the
        // distinct values.
        fillDistinct(core);
        if (c.setup) c.setup(core);
        // The expected state starts from the core as set up, and expect changes only what the
        // instruction should change.
        Snapshot expected = Snapshot::of(core);
        c.expect(expected);
        EXPECT_EQ(core.step(0), c.next);
        EXPECT_EQ(differences(expected, Snapshot::of(core)), "");
    }
}

void checkInstructions(std::initializer_list<InstructionCase> cases) {
    for (const InstructionCase& c : cases) checkInstruction(c);
}

} // namespace fxcore::test
