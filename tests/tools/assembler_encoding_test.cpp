// What the assembler makes of correct sources: the word of every operation,
// operand names and numbers, constants, expressions, fractions, labels and
// skips, and the listing.

#include "AsmSyntax.h"
#include "AsmTestSupport.h"
#include "FXCoreOperations.h"

#include <gtest/gtest.h>

#include <string>

namespace fxcore::test {
namespace {

// Operands for each form and the fields they must fill. Jumps go to a label
// two words further on.
struct FormCase {
    // Operand text that follows the operation name in the generated source.
    const char* operands;
    // Fields the word must carry in addition to the operation number.
    uint32_t fields;
};

// Gives one typical operand list for each operand form, paired with the fields it should fill.
FormCase formCase(const Operation& op) {
    switch (op.form) {
    case OperandForm::None: return {"", 0};
    // Register operands number R0..R15, then ACC32 as 16 and FLAGS as 17; MREG0 is 18, so MREG13
    // is 31.
    case OperandForm::Ra: return {"MREG13", fieldRa(31)};
    case OperandForm::RaRb: return {"R7, FLAGS", fieldRa(7) | fieldRb(17)};
    case OperandForm::RaK16:
        switch (op.constant) {
        // Unsigned constants are taken as written. Signed and eighth ones give -2 as 16-bit two's
        // complement, 0xFFFE.
        case ConstantKind::Unsigned: return {"R3, 0xBEEF", fieldRa(3) | fieldK16(0xBEEF)};
        case ConstantKind::Signed:
        case ConstantKind::Eighth: return {"R3, -2", fieldRa(3) | fieldK16(0xFFFE)};
        // Upper-half constants scale by 32768: -0.75 × 32768 = -24576, which is 0xA000 in 16 bits.
        case ConstantKind::UpperHalf: return {"R3, -0.75", fieldRa(3) | fieldK16(0xA000)};
        // An RaK16 operation with no constant kind leaves the switch, as does any unlisted form,
        // and gets no operands and no fields.
        case ConstantKind::None: break;
        }
        break;
    case OperandForm::RaSh5: return {"ACC32, 31", fieldRa(16) | fieldSh5(31)};
    case OperandForm::RaOff15: return {"R1, 32767", fieldRa(1) | fieldOff15(32767)};
    // k8 fractions scale by 128, so -0.5 gives -64.
    case OperandForm::K8Off15: return {"-0.5, 1234", fieldK8(-64) | fieldOff15(1234)};
    case OperandForm::RaM7: return {"R2, MREG127", fieldRa(2) | fieldM7(127)};
    case OperandForm::RaS6: return {"R4, POT3_SMOOTH", fieldRa(4) | fieldS6(25)};
    // target sits at word 3, so a jump at word 0 skips 2.
    case OperandForm::RaSkip: return {"R5, target", fieldRa(5) | fieldSkip(2)};
    case OperandForm::Skip: return {"target", fieldSkip(2)};
    // LFO outputs count SIN then COS for each LFO (LFO0_COS is 1 and LFO1_SIN is 2 in the tests
    // below), so LFO3_COS is 7.
    case OperandForm::LfoOff15: return {"LFO3_COS, INV, 5", fieldLfo(7, true) | fieldOff15(5)};
    // Window sizes 512, 1024, 2048 and 4096 map to indices 0..3, so 4096 is 3.
    case OperandForm::RampOff15: return {"RAMP1, 4096, 9", fieldRamp(1, 3) | fieldOff15(9)};
    case OperandForm::RaUserBit: return {"R6, USER1, 17", fieldRa(6) | fieldUserBit(1, 17)};
    }
    return {"", 0};
}

TEST(AssemblerEncoding, EveryOperationGivesItsNumberAndFields) {
    for (const Operation& op : kOperations) {
        const FormCase c = formCase(op);
        // Two fillers and then the target keep every source at four words, whether or not the
        // operation takes a label.
        const std::string source = std::string(op.name) + " " + c.operands + "\n ABS R0\n ABS R0\ntarget: ABS R0\n";
        const std::vector<uint32_t> w = words(source);
        ASSERT_EQ(w.size(), 4u) << op.name;
        // Only the first word is checked; the fillers exist only to give the jumps something to
        // skip.
        EXPECT_EQ(w[0], opWord(op.number) | c.fields) << op.name;
    }
}

// Words worked out by hand from the bit layout, so that a fault shared by
// the encoders and the assembler would still show.
TEST(AssemblerEncoding, WordsMatchTheBitLayout) {
    EXPECT_EQ(word("ABS R0"), 0x00000000u);
    EXPECT_EQ(word("CLRL"), 0x02000000u);
    EXPECT_EQ(word("ADD R1, R2"), 0x06010002u);
    // The low 16 bits of this word, 0x4000, are 0.5 × 32768.
    EXPECT_EQ(word("LDHK R15, 0.5"), 0x960F4000u);
    EXPECT_EQ(word("MACLKD 127, 0x7FFF"), 0x267F7FFFu);
    EXPECT_EQ(word("LDSF R0, NOISE"), 0x6400002Fu);
    EXPECT_EQ(word("SETU R0, USER1, 5"), 0xD4000025u);
    EXPECT_EQ(word("LFOTAP LFO0_SIN, NOINV, 0"), 0xD0000000u);
    EXPECT_EQ(word("XFTAP RAMP0, 512, 0"), 0xD2000000u);
}

TEST(AssemblerEncoding, OperationsAndNamesIgnoreCase) {
    // Operation, register, SFR, LFO and flag names match in any case, and so do constant names:
    // Gain is found when written as gain.
    EXPECT_EQ(word("add r1, acc32"), word("ADD R1, ACC32"));
    EXPECT_EQ(word("Ldsf R1, pot0_smooth"), word("LDSF R1, POT0_SMOOTH"));
    EXPECT_EQ(word("lfotap lfo1_cos, inv, 3"), word("LFOTAP LFO1_COS, INV, 3"));
    EXPECT_EQ(word(".equ Gain 3\n orK R0, gain"), word("ORK R0, 3"));
}

TEST(AssemblerEncoding, OperandNamesAndNumbers) {
    struct Case {
        const char* source;
        uint32_t expected;
    };
    // Most operands may be written as a name or as a number: MREG98 or 98, OUT1 or 5, SFR48 or 48,
    // LFO1_SIN with INV or 2 with 1. A constant may also give a memory register number. .word -1
    // gives all 32 bits set.
    const Case cases[] = {
        {"MOV R0, R15", opWord(MOV) | fieldRa(0) | fieldRb(15)},
        {"MOV ACC32, FLAGS", opWord(MOV) | fieldRa(16) | fieldRb(17)},
        {"MOV MREG0, MREG13", opWord(MOV) | fieldRa(18) | fieldRb(31)},
        {"LDM R1, 98", opWord(LDM) | fieldRa(1) | fieldM7(98)},
        {"LDM R1, MREG98", opWord(LDM) | fieldRa(1) | fieldM7(98)},
        {".equ STATE 126\n LDM R1, STATE", opWord(LDM) | fieldRa(1) | fieldM7(126)},
        {"LDM R1, MREG0", opWord(LDM) | fieldRa(1) | fieldM7(0)},
        {"STSF R2, 5", opWord(STSF) | fieldRa(2) | fieldS6(5)},
        {"STSF R2, OUT1", opWord(STSF) | fieldRa(2) | fieldS6(5)},
        {"LDSF R2, SFR48", opWord(LDSF) | fieldRa(2) | fieldS6(48)},
        {"LDSF R2, 48", opWord(LDSF) | fieldRa(2) | fieldS6(48)},
        {"LFOTAP 2, 1, 7", opWord(LFOTAP) | fieldLfo(2, true) | fieldOff15(7)},
        {"LFOTAP LFO1_SIN, INV, 7", opWord(LFOTAP) | fieldLfo(2, true) | fieldOff15(7)},
        {"LFOTAP LFO0_COS, 0, 7", opWord(LFOTAP) | fieldLfo(1, false) | fieldOff15(7)},
        {"XFTAP 1, 1024, 3", opWord(XFTAP) | fieldRamp(1, 1) | fieldOff15(3)},
        {"XFTAP RAMP0, 2048, 3", opWord(XFTAP) | fieldRamp(0, 2) | fieldOff15(3)},
        {"SETU R3, USER0, 12", opWord(SETU) | fieldRa(3) | fieldUserBit(0, 12)},
        {"SETU R3, 1, 31", opWord(SETU) | fieldRa(3) | fieldUserBit(1, 31)},
        {"SARK R1, 0", opWord(SARK) | fieldRa(1) | fieldSh5(0)},
        {".word 0xB8000FFF", 0xB8000FFFu},
        {".word -1", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(word(c.source), c.expected) << c.source;
}

TEST(AssemblerEncoding, ConstantsAndExpressions) {
    struct Case {
        const char* expression;
        uint32_t value;
    };
    // Division truncates, so -7 / 2 is -3 and -7 % 3 is -1, and the sums give 7 and 4. -16 >> 2
    // keeps its sign as -4, which masks to 0xFFFC.
    const Case cases[] = {
        {"(3 + 4) * 2", 14},
        {"1 + 2 * 3", 7},
        {"1 << 2 + 1", 8},           // + binds tighter than <<
        {"0xF0 | 0x0F & 0x3", 0xF3}, // & binds tighter than |
        {"~0 & 0xFF", 0xFF},
        {"-7 / 2 + 10", 7}, // division truncates toward zero
        {"-7 % 3 + 5", 4},
        {"0x8000 >> 15", 1},
        {"-16 >> 2 & 0xFFFF", 0xFFFC}, // arithmetic right shift
        {"0xffff", 0xFFFF},
        {"65535", 0xFFFF},
        {"A * 2 + B", 13},
        {"+A", 5},
        {"A - B - 1", 1}, // left to right
        {"A << B % 2", 10},
    };
    for (const Case& c : cases) {
        // B is defined through the earlier A, giving 3. So A * 2 + B is 13, and A << B % 2 is 5 <<
        // 1 = 10 because % binds tighter than <<.
        const std::string source = ".equ A 5\n.equ B A - 2\nORK R0, " + std::string(c.expression);
        EXPECT_EQ(word(source), opWord(ORK) | c.value) << c.expression;
    }
}

TEST(AssemblerEncoding, FractionsScaleToTheirField) {
    struct Case {
        const char* source;
        uint32_t expected;
    };
    // Worked values: .25 + 0.125 = 0.375 gives 12288; 0.99996948 × 32768 is about 32767.0; 1/65536
    // × 32768 = 0.5 rounds to 1, and its negative to -1 (0xFFFF); 0.00001 gives 0.33, which rounds
    // to 0. For k8, 0.99 × 128 = 126.72 gives 127, and the integer -3 is taken as is.
    const Case cases[] = {
        // Upper-half constants: round(x * 32768).
        {"MULH R0, 0.5", opWord(MULH) | 0x4000},
        {"MULH R0, -1.0", opWord(MULH) | 0x8000},
        {"MULH R0, .25 + 0.125", opWord(MULH) | 12288},
        {"MULH R0, 2 * 0.25", opWord(MULH) | 0x4000},
        {".equ HALF 0.5\nMULH R0, HALF / 2", opWord(MULH) | 8192},
        {"MULH R0, 0.99996948", opWord(MULH) | 32767},
        {"MULH R0, 0.0000152587890625", opWord(MULH) | 1}, // exactly half a step: away from zero
        {"MULH R0, -0.0000152587890625", opWord(MULH) | 0xFFFF},
        {"MULH R0, 0.00001", opWord(MULH) | 0},
        {"ADDSH R0, -0.5", opWord(ADDSH) | 0xC000},
        {"MACLH R0, 0.75", opWord(MACLH) | 0x6000},
        {"LDHK R0, -32768", opWord(LDHK) | 0x8000}, // integers are the upper half itself
        {"LDHK R0, 32767", opWord(LDHK) | 0x7FFF},
        // k8: round(x * 128).
        {"MACLKD 0.5, 0", opWord(MACLKD) | fieldK8(64)},
        {"APRDK -1.0, 0", opWord(APRDK) | fieldK8(-128)},
        {"APWDK 0.99, 0", opWord(APWDK) | fieldK8(127)},
        {"MACLKD8 -3, 0", opWord(MACLKD8) | fieldK8(-3)},
    };
    for (const Case& c : cases) EXPECT_EQ(word(c.source), c.expected) << c.source;
}

TEST(AssemblerEncoding, JumpsSkipToForwardLabels) {
    // A skip counts the words between a jump and its target. done is word 3, so JZ at 0 skips 2.
    // next is word 2, right after the JMP at 1, so it skips 0. end is address 5, one past the last
    // word, so JNN at 3 skips 1.
    const std::vector<uint32_t> w = words("        JZ   R1, done      ; 0: skips 2\n"
                                          "        JMP  next          ; 1: skips 0\n"
                                          "next:\n"
                                          "        ABS  R0            ; 2\n"
                                          "done:   JNN  ACC32, end    ; 3: skips 1\n"
                                          "        ABS  R0            ; 4\n"
                                          "end:                       ; the address after the last word\n");
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0], opWord(JZ) | fieldRa(1) | fieldSkip(2));
    EXPECT_EQ(w[1], opWord(JMP) | fieldSkip(0));
    EXPECT_EQ(w[3], opWord(JNN) | fieldRa(16) | fieldSkip(1));
}

TEST(AssemblerEncoding, LabelsShareAnAddressAndMayStandAlone) {
    // a, b and c all name address 1, straight after the JMP, so the skip is 0 and the word is
    // opWord(JMP) with no skip bits set.
    const std::vector<uint32_t> w = words("JMP b\na: b:\nc: ABS R0\n");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], opWord(JMP));
    // A label alone on its line takes the address of the next word.
    EXPECT_EQ(words("JMP a\na:\nb: ABS R0\n")[0], opWord(JMP));
}

TEST(AssemblerEncoding, ProgramOf1024WordsFits) {
    std::string source;
    // Exactly 1024 words are accepted; the errors tests refuse one word more.
    for (int i = 0; i < 1024; ++i) source += "NEG R1\n";
    EXPECT_EQ(words(source).size(), 1024u);
}

TEST(AssemblerEncoding, ListingShowsAddressWordAndSource) {
    const AssemblyResult r = assemble("; head\nstart: ADD R1, R2 ; sum\n\n  JMP end\nend: CLRL\n", "t.fxasm");
    ASSERT_TRUE(r.ok);
    // A line with a word shows its address right-aligned in four columns, then eight hex digits,
    // then the source. Comment-only lines get sixteen blanks in place of address and word, and
    // blank lines stay empty.
    EXPECT_EQ(r.listing, "                ; head\n"
                         "   0  06010002  start: ADD R1, R2 ; sum\n"
                         "\n"
                         "   1  B8000000    JMP end\n"
                         "   2  02000000  end: CLRL\n");
}

TEST(AssemblerEncoding, CarriageReturnsAndTabsAreBlanks) {
    // A carriage return before a line feed and tabs between tokens all read as blanks.
    EXPECT_EQ(words("\tADD\tR1,\tR2\r\nJMP x\r\nx:\tCLRL\r\n"),
              (std::vector<uint32_t>{opWord(ADD) | fieldRa(1) | fieldRb(2), opWord(JMP), opWord(CLRL)}));
}

} // namespace
} // namespace fxcore::test
