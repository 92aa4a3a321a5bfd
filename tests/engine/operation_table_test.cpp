// The operation table, and the words that it does not define: undefined
// operation numbers and words with bit 24 set change nothing.

#include "EngineTestSupport.h"

#include <set>
#include <string>

namespace fxcore::test {
namespace {

// The five ranges hold 19 + 10 + 4 + 3 + 20 = 56 numbers. That leaves 128 - 56 = 72 defined
// operations, which the counts below check.
bool isUndefinedNumber(unsigned n) {
    return (n >= 29 && n <= 47) || (n >= 54 && n <= 63) || (n >= 76 && n <= 79) || (n >= 93 && n <= 95) ||
           (n >= 108 && n <= 127);
}

// Each entry must have a unique name and number below 128, and the numbers must rise strictly.
// operationByName must return the address of the table entry itself.
TEST(OperationTable, NumbersAndNamesAreDistinctAndInOrder) {
    std::set<unsigned> numbers;
    std::set<std::string> names;
    for (int i = 0; i < kOperationCount; ++i) {
        const Operation& op = kOperations[i];
        EXPECT_TRUE(numbers.insert(op.number).second) << op.name;
        EXPECT_TRUE(names.insert(op.name).second) << op.name;
        EXPECT_LT(op.number, 128u) << op.name;
        if (i > 0) {
            EXPECT_LT(kOperations[i - 1].number, op.number) << op.name;
        }
        EXPECT_EQ(operationByName(op.name), &op);
    }
    EXPECT_EQ(numbers.size(), 72u);
}

TEST(OperationTable, DefinedNumbersAreExactlyTheComplementOfTheUndefinedRanges) {
    int undefined = 0;
    for (unsigned n = 0; n < 128; ++n) {
        // Lookup returns null exactly for the undefined numbers. 200 is past the 128 numbers and
        // also gives null.
        EXPECT_EQ(operationByNumber(n) == nullptr, isUndefinedNumber(n)) << n;
        undefined += isUndefinedNumber(n);
    }
    EXPECT_EQ(undefined, 56);
    EXPECT_EQ(operationByNumber(200), nullptr);
}

TEST(OperationTable, OperandFormsOfTheSpecialOperations) {
    struct Case {
        Op op;
        OperandForm form;
    } cases[] = {
        {CLRL, OperandForm::None},      {MACLKD, OperandForm::K8Off15},  {MACLKD8, OperandForm::K8Off15},
        {APRDK, OperandForm::K8Off15},  {APWDK, OperandForm::K8Off15},   {JMP, OperandForm::Skip},
        {JSD, OperandForm::RaSkip},     {LFOTAP, OperandForm::LfoOff15}, {XFTAP, OperandForm::RampOff15},
        {SETU, OperandForm::RaUserBit}, {SHLSK, OperandForm::RaSh5},     {LDMX, OperandForm::RaRb},
        {FRTAP, OperandForm::RaOff15},  {APRM, OperandForm::RaM7},       {LDSF, OperandForm::RaS6},
    };
    for (const Case& c : cases) EXPECT_EQ(operationByNumber(c.op)->form, c.form) << operationByNumber(c.op)->name;
}

TEST(OperationTable, EncodersPlaceEachField) {
    // Worked from the expected words: opWord puts the number at bit 25 and up (29 << 25 =
    // 0x3A000000). Ra sits in bits 20..16, K8 in bits 23..16 as two's complement, and skip in bits
    // 11..0. fieldUserBit(1, 5) gives (1 << 5) | 5 = 0x25. fieldOff15 keeps the low 15 bits, so
    // 0xFFFF becomes 0x7FFF.
    EXPECT_EQ(opWord(JMP) | fieldSkip(4095), 0xB8000FFFu);
    EXPECT_EQ(opWord(29), 0x3A000000u);
    EXPECT_EQ(fieldRa(31), 0x001F0000u);
    EXPECT_EQ(fieldK8(-1), 0x00FF0000u);
    EXPECT_EQ(fieldK8(-128), 0x00800000u);
    EXPECT_EQ(fieldLfo(3, true), 0x000B0000u);
    EXPECT_EQ(fieldRamp(1, 3), 0x000D0000u);
    EXPECT_EQ(fieldUserBit(1, 5), 0x25u);
    EXPECT_EQ(fieldOff15(0xFFFF), 0x7FFFu);
}

// The bits each form's fields occupy, worked out by hand from the word's
// layout. The interpreter, the assembler and the disassembler all take a
// form's fields from the table; checkInstruction sets every other bit of
// 23..0 and expects no change.
TEST(OperationTable, FormFieldsAreTheBitsTheOperationReads) {
    // Each row gives the mask of bits a form's operands occupy and how many operands it has.
    const struct {
        OperandForm form;
        uint32_t fields;
        int operands;
    } cases[] = {
        {OperandForm::None, 0x00000000, 0},      {OperandForm::Ra, 0x001F0000, 1},
        {OperandForm::RaRb, 0x001F001F, 2},      {OperandForm::RaK16, 0x001FFFFF, 2},
        {OperandForm::RaSh5, 0x001F001F, 2},     {OperandForm::RaOff15, 0x001F7FFF, 2},
        {OperandForm::K8Off15, 0x00FF7FFF, 2},   {OperandForm::RaM7, 0x001F007F, 2},
        {OperandForm::RaS6, 0x001F003F, 2},      {OperandForm::RaSkip, 0x001F0FFF, 2},
        {OperandForm::Skip, 0x00000FFF, 1},      {OperandForm::LfoOff15, 0x000F7FFF, 3},
        {OperandForm::RampOff15, 0x000D7FFF, 3}, {OperandForm::RaUserBit, 0x001F003F, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formFields(c.form), c.fields) << formInfo(c.form).synopsis;
        EXPECT_EQ(formInfo(c.form).operandCount, c.operands) << formInfo(c.form).synopsis;
    }
    // No two operands of a form share a bit, and none reaches the operation
    // number or bit 24.
    for (const auto& c : cases) {
        // encodeField with -1 fills every bit of an operand's field. ORing the operands one by one
        // finds any two that overlap.
        const FormInfo& info = formInfo(c.form);
        uint32_t taken = 0;
        for (int i = 0; i < info.operandCount; ++i) {
            const uint32_t bits = encodeField(info.operands[i], -1);
            EXPECT_EQ(taken & bits, 0u) << info.synopsis << ", operand " << i;
            taken |= bits;
        }
        // Bits 31..24 hold bit 24 and the operation number, so no operand may set them.
        EXPECT_EQ(taken & 0xFF000000u, 0u) << info.synopsis;
    }
}

// How each operation with a 16-bit constant reads it, and what each way of
// reading gives for the same field.
TEST(OperationTable, ConstantKindsAndTheirValues) {
    const struct {
        Op op;
        ConstantKind kind;
    } kinds[] = {
        {ADDK, ConstantKind::Signed},   {ADDSH, ConstantKind::UpperHalf}, {MACLH, ConstantKind::UpperHalf},
        {MACLH8, ConstantKind::Eighth}, {MULH, ConstantKind::UpperHalf},  {LDHK, ConstantKind::UpperHalf},
        {ORK, ConstantKind::Unsigned},  {ANDK, ConstantKind::Unsigned},   {XORK, ConstantKind::Unsigned},
    };
    int withConstant = 0;
    // Exactly 9 operations carry a 16-bit constant, and the list below names each of them with its
    // way of reading it.
    for (const Operation& op : kOperations) withConstant += op.constant != ConstantKind::None;
    EXPECT_EQ(withConstant, 9);
    for (const auto& c : kinds) EXPECT_EQ(operationByNumber(c.op)->constant, c.kind) << operationByNumber(c.op)->name;

    // Unsigned zero-extends and Signed sign-extends: 0xFFFE gives 65534 or -2. UpperHalf moves the
    // signed field into the upper 16 bits: 0xFFFE gives -2 × 65536 = -131072. None gives 0
    // whatever the field holds.
    const struct {
        ConstantKind kind;
        uint32_t k16;
        int32_t value;
    } values[] = {
        {ConstantKind::Unsigned, 0xFFFE, 65534},     {ConstantKind::Signed, 0xFFFE, -2},
        {ConstantKind::UpperHalf, 0xFFFE, -131072},  {ConstantKind::UpperHalf, 0x4000, 0x40000000},
        {ConstantKind::Eighth, 0x0010, 0x00020000},  {ConstantKind::Eighth, 0xFFFF, -0x00010000},
        {ConstantKind::Eighth, 0x8000, -0x10000000}, {ConstantKind::None, 0x1234, 0},
    };
    for (const auto& c : values) EXPECT_EQ(constantValue(c.kind, c.k16), c.value) << c.k16;
}

// Signed fields come back sign-extended; a value is cut to its field.
TEST(OperationTable, FieldValuesAndEncodings) {
    // K8 round-trips its full range -128..127. K16 reads only 16 bits, unsigned. Encoding cuts a
    // value to its field: 0x18000 has zero low 15 bits, so it gives 0, and Ra 33 keeps 33 & 31 =
    // 1.
    EXPECT_EQ(fieldValue(Field::K8, fieldK8(-128)), -128);
    EXPECT_EQ(fieldValue(Field::K8, fieldK8(127)), 127);
    EXPECT_EQ(fieldValue(Field::K16, 0xFFFFFFFFu), 0xFFFF);
    EXPECT_EQ(fieldValue(Field::Window, fieldRamp(1, 2)), 2);
    EXPECT_EQ(fieldValue(Field::Invert, fieldLfo(5, true)), 1);
    EXPECT_EQ(encodeField(Field::Off15, 0x18000), 0u);
    EXPECT_EQ(encodeField(Field::Ra, 33), 0x00010000u);
}

// A core whose every register, accumulator, user output and delay word holds
// a distinct non-zero value, so that any defined operation would change
// something.
class UndefinedWordTest : public CoreTest {
protected:
    // The program holds kIndex + 2 NOPs, so the word after the tested one exists.
    static constexpr int kIndex = 7;

    void SetUp() override {
        load(std::vector<uint32_t>(kIndex + 2, kNop));
        for (int i = 0; i < 16; ++i) core.creg[i] = 0x01010101 * (i + 1);
        core.creg[15] = 0x00050000;
        core.acc32 = 0x12345678;
        core.flags = 0x0101;
        for (int i = 0; i < 128; ++i) core.mreg[i] = -1000 * (i + 1);
        for (int i = 0; i < 49; ++i) core.sfr[i] = 0x100 + i;
        core.acc64 = 0x0123456789ABCDEFLL;
        core.userOut[0] = 1;
        core.userOut[1] = 0;
        // Since 7 is odd, i * 7 + 1 stays distinct across all delay words when cut to 16 bits.
        for (int i = 0; i < FXCoreCore::kDelayWords; ++i) core.delayMem[i] = int16_t(i * 7 + 1);
        core.ramp[0] = 0x40000000;
        core.delayPtr = 99;
        core.sampleCounter = 1234;
    }

    // step must return kIndex + 1, meaning no skip, and differences must report nothing between
    // the snapshots taken before and after.
    void expectNoEffect(uint32_t word) {
        SCOPED_TRACE(::testing::Message() << "word 0x" << std::hex << word);
        const Snapshot before = Snapshot::of(core);
        core.program[kIndex] = word;
        EXPECT_EQ(core.step(kIndex), kIndex + 1);
        EXPECT_EQ(differences(before, Snapshot::of(core)), "");
    }
};

// Low bits that fill every operand field, avoiding bit 24.
constexpr uint32_t kOperandPatterns[] = {0x00000000, 0x00EFFFFF, 0x00A5A5A5, 0x005A5A5A, 0x00E00FFF};

// Each undefined number is tried with each operand pattern. 0x3A000000 is number 29 with all
// operand bits clear.
TEST_F(UndefinedWordTest, UndefinedOperationNumbersChangeNothing) {
    for (unsigned n = 0; n < 128; ++n) {
        if (!isUndefinedNumber(n)) continue;
        for (uint32_t low : kOperandPatterns) expectNoEffect(opWord(n) | low);
    }
    expectNoEffect(0x3A000000u);
}

// Bit 24 is added to every defined operation, operand patterns included. 0x01000000 is number 0
// with only bit 24 set.
TEST_F(UndefinedWordTest, Bit24MakesEveryOperationUndefined) {
    for (const Operation& op : kOperations)
        for (uint32_t low : kOperandPatterns) expectNoEffect(opWord(op.number) | (1u << 24) | low);
    expectNoEffect(0x01000000u);
}

using UndefinedWordRunTest = CoreTest;

// Each undefined word is followed by an increment, so acc32 equals the count only if no undefined
// word skipped or stopped execution.
TEST_F(UndefinedWordRunTest, ExecutionGoesOnAfterUndefinedWords) {
    std::vector<uint32_t> words;
    int increments = 0;
    for (unsigned n = 0; n < 128; ++n) {
        if (!isUndefinedNumber(n)) continue;
        words.push_back(opWord(n) | 0x00EFFFFF);
        words.push_back(addk(16, 1));
        ++increments;
    }
    words.push_back(opWord(JMP) | (1u << 24) | fieldSkip(1)); // undefined: no jump
    words.push_back(addk(16, 1));
    ++increments;
    load(words);
    // Runs with null input, which gives zero inputs.
    core.run(nullptr);
    EXPECT_EQ(core.acc32, increments);
}

} // namespace
} // namespace fxcore::test
