// Sources the assembler must refuse: each error names the file and line, all
// faulty lines are reported in one run, and no words come out.

#include "AsmExpression.h"
#include "AsmTestSupport.h"
#include "FXCoreOperations.h"

#include <gtest/gtest.h>

#include <string>

namespace fxcore::test {
namespace {

// One source that must fail, with the single message it must give.
struct BadSource {
    const char* source;
    const char* error; // the one expected message
};

// Each source holds one fault and must give exactly one message with the file and line. Names
// match in any case, so a: and A: clash, and .creg r0 presets the same R0 as .creg R0. A constant
// must be defined before it is used, while a label may be used before its line. A leading number
// such as 42 is read as an operation name. Values out of range are refused and never masked to fit
// their field.
const BadSource kBadSources[] = {
    // Operations and operand counts.
    {"FOO R1", "t.fxasm:1: unknown operation 'FOO'"},
    {"ABS R0\n  42", "t.fxasm:2: unknown operation '42'"},
    {"ADD R1", "t.fxasm:1: ADD takes 2 operands (register, register), got 1"},
    {"CLRL R0", "t.fxasm:1: CLRL takes 0 operands (no operands), got 1"},
    {"ABS", "t.fxasm:1: ABS takes 1 operand (register), got 0"},
    {"SETU R1, USER0", "t.fxasm:1: SETU takes 3 operands (register, USER0 or USER1, bit 0..31), got 2"},
    {"ADD R1,", "t.fxasm:1: missing operand"},
    // Unknown and misplaced operands.
    {"ADD R1, R16", "t.fxasm:1: expected a register (R0..R15, ACC32, FLAGS, MREG0..MREG13), got 'R16'"},
    {"ADD R1, IN0", "t.fxasm:1: expected a register (R0..R15, ACC32, FLAGS, MREG0..MREG13), got 'IN0'"},
    {"ADD R1, 3", "t.fxasm:1: expected a register (R0..R15, ACC32, FLAGS, MREG0..MREG13), got '3'"},
    {"MOV MREG14, R0",
     "t.fxasm:1: 'MREG14' cannot be a register operand: only MREG0..MREG13 can (LDM and STM reach all 128)"},
    {"LDSF R1, R2", "t.fxasm:1: expected an SFR (a name such as IN0 or a number 0..48), got 'R2'"},
    {"LDSF R1, POT9_SMOOTH", "t.fxasm:1: undefined constant 'POT9_SMOOTH'"},
    {"LDM R0, IN0", "t.fxasm:1: expected a memory register (MREG0..MREG127 or 0..127), got 'IN0'"},
    {"LDM R0, MREG128", "t.fxasm:1: expected a memory register (MREG0..MREG127 or 0..127), got 'MREG128'"},
    {"LFOTAP R1, INV, 0", "t.fxasm:1: expected an LFO output (LFO0_SIN..LFO3_COS or 0..7), got 'R1'"},
    {"LFOTAP LFO0_SIN, USER0, 0", "t.fxasm:1: expected INV or NOINV, got 'USER0'"},
    {"XFTAP IN0, 512, 0", "t.fxasm:1: expected a ramp (RAMP0 or RAMP1), got 'IN0'"},
    {"SETU R1, INV, 3", "t.fxasm:1: expected a user output (USER0 or USER1), got 'INV'"},
    {"JMP R3", "t.fxasm:1: expected a label, got 'R3'"},
    {"JMP 12", "t.fxasm:1: expected a label, got '12'"},
    // Out of range, never masked.
    {"SHLK R0, 32", "t.fxasm:1: shift 32 out of range 0..31"},
    {"SHLK R0, -1", "t.fxasm:1: shift -1 out of range 0..31"},
    {"LDD R0, 32768", "t.fxasm:1: delay offset 32768 out of range 0..32767"},
    {"LDM R0, 128", "t.fxasm:1: memory register 128 out of range 0..127"},
    {"LDSF R0, 49", "t.fxasm:1: SFR number 49 out of range 0..48"},
    {"ADDK R0, 32768", "t.fxasm:1: ADDK constant 32768 out of range -32768..32767"},
    {"MACLH8 R0, -32769", "t.fxasm:1: MACLH8 constant -32769 out of range -32768..32767"},
    {"ORK R0, -1", "t.fxasm:1: ORK constant -1 out of range 0..65535"},
    {"ANDK R0, 0x10000", "t.fxasm:1: ANDK constant 65536 out of range 0..65535"},
    {"LDHK R0, 0xC000", "t.fxasm:1: LDHK constant 49152 out of range -32768..32767"},
    {"MULH R0, 1.0", "t.fxasm:1: MULH constant '1.0' out of range -1.0..0.99997"},
    {"MULH R0, -1.00002", "t.fxasm:1: MULH constant '-1.00002' out of range -1.0..0.99997"},
    {"MACLKD 128, 0", "t.fxasm:1: MACLKD coefficient 128 out of range -128..127"},
    {"APRDK 1.0, 0", "t.fxasm:1: APRDK coefficient '1.0' out of range -1.0..0.99"},
    {"LFOTAP 8, INV, 0", "t.fxasm:1: LFO output 8 out of range 0..7"},
    {"LFOTAP 0, 2, 0", "t.fxasm:1: invert flag 2 out of range 0..1"},
    {"XFTAP RAMP0, 300, 0", "t.fxasm:1: window size 300 is not one of 512, 1024, 2048, 4096"},
    {"XFTAP 2, 512, 0", "t.fxasm:1: ramp 2 out of range 0..1"},
    {"SETU R0, USER0, 32", "t.fxasm:1: bit number 32 out of range 0..31"},
    {"SETU R0, 2, 1", "t.fxasm:1: user output 2 out of range 0..1"},
    // Fractions where only integers make sense.
    {"ORK R0, 0.5", "t.fxasm:1: ORK constant must be an integer, not the fraction '0.5'"},
    {"ADDK R0, 0.5", "t.fxasm:1: ADDK constant must be an integer, not the fraction '0.5'"},
    {"SHLK R0, 1.5", "t.fxasm:1: shift must be an integer, not the fraction '1.5'"},
    {"LDD R0, 0.5", "t.fxasm:1: delay offset must be an integer, not the fraction '0.5'"},
    // Expressions.
    {"ORK R0, X", "t.fxasm:1: undefined constant 'X'"},
    {"ORK R0, X\n.equ X 1", "t.fxasm:1: undefined constant 'X'"},
    {"x: ABS R0\nORK R0, x", "t.fxasm:2: 'x' is a label, not a constant"},
    {"ORK R0, IN0 + 1", "t.fxasm:1: 'IN0' is not a constant and cannot stand in an expression"},
    {"ORK R0, (1 + 2", "t.fxasm:1: missing ')'"},
    {"ORK R0, 1 +", "t.fxasm:1: missing value at the end of the expression"},
    {"ORK R0, 1 2", "t.fxasm:1: unexpected '2' in expression"},
    {"ORK R0, 12ab", "t.fxasm:1: bad number '12ab'"},
    {"ORK R0, 1.2.3", "t.fxasm:1: bad number '1.2.3'"},
    {"ORK R0, 1 / 0", "t.fxasm:1: division by zero"},
    {"ORK R0, 1 % 0", "t.fxasm:1: division by zero"},
    {"ORK R0, 1 << 64", "t.fxasm:1: shift count 64 out of range 0..63"},
    {"ORK R0, 0x7FFFFFFFFFFFFFFF + 1", "t.fxasm:1: integer overflow in expression"},
    {"ORK R0, 3 << 62", "t.fxasm:1: integer overflow in expression"},
    {"ORK R0, 0x10000000000000000", "t.fxasm:1: number '0x10000000000000000' too large"},
    {"ORK R0, 99999999999999999999", "t.fxasm:1: number '99999999999999999999' too large"},
    {"ORK R0, 0.5 & 1", "t.fxasm:1: operator '&' needs integers, not fractions"},
    {"ORK R0, ~0.5", "t.fxasm:1: operator '~' needs integers, not fractions"},
    // Labels and constants.
    {"JMP nowhere\nABS R0", "t.fxasm:1: undefined label 'nowhere'"},
    {"a: ABS R0\nA: ABS R0", "t.fxasm:2: duplicate label 'A' (first defined at line 1)"},
    {".equ K 1\n.equ K 2\nABS R0", "t.fxasm:2: duplicate constant 'K' (first defined at line 1)"},
    {".equ K 1\nK: ABS R0", "t.fxasm:2: 'K' is already a constant (defined at line 1)"},
    {"k: ABS R0\n.equ K 1", "t.fxasm:2: 'K' is already a label (defined at line 1)"},
    {"R3: ABS R0", "t.fxasm:1: 'R3' is a reserved name and cannot name a label"},
    {"abs: ABS R0", "t.fxasm:1: 'abs' is a reserved name and cannot name a label"},
    {".equ POT0_SMOOTH 22\nABS R0", "t.fxasm:1: 'POT0_SMOOTH' is a reserved name and cannot name a constant"},
    {".equ X 1\nJMP X\nABS R0", "t.fxasm:2: 'X' is a constant, not a label"},
    // Jumps go forward only.
    {"top: ABS R0\nJMP top", "t.fxasm:2: backward jump to 'top': jumps go forward only"},
    {"here: JMP here", "t.fxasm:1: backward jump to 'here': jumps go forward only"},
    {"ABS R0\nback: JNZ R1, back\nABS R0", "t.fxasm:2: backward jump to 'back': jumps go forward only"},
    // Directives.
    {".foo 1\nABS R0", "t.fxasm:1: unknown directive '.foo'"},
    {".equ\nABS R0", "t.fxasm:1: missing operand after .equ"},
    {".equ 3x 1\nABS R0", "t.fxasm:1: bad constant name '3x'"},
    {".creg R0\nABS R0", "t.fxasm:1: missing value after .creg R0"},
    {".creg R16 0\nABS R0", "t.fxasm:1: expected a core register (R0..R15), got 'R16'"},
    {".creg ACC32 0\nABS R0", "t.fxasm:1: expected a core register (R0..R15), got 'ACC32'"},
    {".creg 16 0\nABS R0", "t.fxasm:1: core register 16 out of range 0..15"},
    {".creg R0 0x100000000\nABS R0", "t.fxasm:1: value 4294967296 out of range -2147483648..4294967295"},
    {".creg R0 -2147483649\nABS R0", "t.fxasm:1: value -2147483649 out of range -2147483648..4294967295"},
    {".creg R0 1.5\nABS R0", "t.fxasm:1: value '1.5' out of range -1.0..1.0"},
    {".creg R0 1\n.creg r0 2\nABS R0", "t.fxasm:2: R0 is preset twice (first at line 1)"},
    {".mreg 128 0\nABS R0", "t.fxasm:1: memory register 128 out of range 0..127"},
    {".sfr 5 1\nABS R0", "t.fxasm:1: SFR OUT1 (5) cannot be preset: only 10..15, 28..33, 44 and 45 can"},
    {".sfr SAMPLE_COUNT 1\nABS R0",
     "t.fxasm:1: SFR SAMPLE_COUNT (46) cannot be preset: only 10..15, 28..33, 44 and 45 can"},
    {".sfr 49 1\nABS R0", "t.fxasm:1: SFR number 49 out of range 0..48"},
    {".sfr POT0_SHIFT 32\nABS R0", "t.fxasm:1: smoothing shift 32 out of range 0..31"},
    {".sfr 10 0.5\nABS R0", "t.fxasm:1: smoothing shift must be an integer, not the fraction '0.5'"},
    {".timing tapLength 1\nABS R0",
     "t.fxasm:1: unknown timing value 'tapLength' (tapLongPress, tapDebounce, switchDebounce, extraTiming0, "
     "extraTiming1)"},
    {".timing tapDebounce 65536\nABS R0", "t.fxasm:1: tapDebounce 65536 out of range 0..65535"},
    {".timing extraTiming1 -1\nABS R0", "t.fxasm:1: extraTiming1 -1 out of range 0..65535"},
    {".userinit 2 0\nABS R0", "t.fxasm:1: USER0 initial level 2 out of range 0..1"},
    {".userinit 0\nABS R0", "t.fxasm:1: missing value after .userinit 0"},
    {".word 0x100000000", "t.fxasm:1: .word value 4294967296 out of range -2147483648..4294967295"},
    {".word 0.5", "t.fxasm:1: .word takes an integer, not a fraction"},
    // Nothing to run.
    {"; only a comment\n", "t.fxasm:1: the program has no instructions"},
    {"", "t.fxasm:1: the program has no instructions"},
    {".equ X 1\n.creg R0 1\n", "t.fxasm:2: the program has no instructions"},
};

// Range checks worked through: LDHK integers are the upper half itself, so 0xC000 = 49152 is above
// 32767. MULH 1.0 scales to 32768 and -1.00002 to -32769, both outside 16 bits. APRDK 1.0 scales
// to 128, past 127. .creg and .word accept anything that fits 32 bits, signed or unsigned. 3 << 62
// is 3 × 2^62, past the largest signed 64-bit integer.
TEST(AssemblerErrors, EachFaultIsReportedWithFileAndLine) {
    for (const BadSource& bad : kBadSources) {
        const AssemblyResult r = assemble(bad.source, "t.fxasm");
        EXPECT_FALSE(r.ok) << bad.source;
        // A failed run gives neither words nor a listing, only the errors.
        EXPECT_TRUE(r.words.empty()) << bad.source;
        EXPECT_TRUE(r.listing.empty()) << bad.source;
        // Comparing the whole vector shows that no second message comes with the expected one.
        EXPECT_EQ(r.errors, std::vector<std::string>{bad.error}) << bad.source;
    }
}

TEST(AssemblerErrors, AllFaultyLinesAreReportedInLineOrder) {
    const std::vector<std::string> e = errors("        JMP  missing\n"  // 1: found after the whole text is read
                                              "        FOO  R1\n"       // 2
                                              "        ADD  R1, R2\n"   // 3: fine
                                              "        ADD  R99, R77\n" // 4: two faults, one message
                                              "x:      ABS  R0\n"
                                              "x:      SHLK R0, 40\n"); // 6: duplicate label first
    EXPECT_EQ(e, (std::vector<std::string>{
                     "t.fxasm:1: undefined label 'missing'",
                     "t.fxasm:2: unknown operation 'FOO'",
                     "t.fxasm:4: expected a register (R0..R15, ACC32, FLAGS, MREG0..MREG13), got 'R99'",
                     "t.fxasm:6: duplicate label 'x' (first defined at line 5)",
                 }));
}

TEST(AssemblerErrors, ProgramOf1025WordsIsRefusedAtTheWordTooMany) {
    std::string source;
    for (int i = 0; i < 1025; ++i) source += i == 1000 ? ".word 7\n" : "NEG R1\n";
    // The message names the line of the first word past the limit, not the end of the text.
    EXPECT_EQ(errors(source), std::vector<std::string>{"t.fxasm:1025: the program exceeds 1024 words"});
}

TEST(AssemblerErrors, SkipsOver4095AreRefused) {
    // Only a source beyond the program limit can reach that far; both faults
    // are reported.
    for (int filler : {4095, 4096}) {
        // JZ is word 0 and far is word filler + 1, so the skip equals the filler count: 4095 is
        // the largest skip allowed, and 4096 is one too many.
        std::string source = "JZ R0, far\n";
        for (int i = 0; i < filler; ++i) source += "ABS R0\n";
        source += "far: ABS R0\n";
        std::vector<std::string> expected;
        if (filler == 4096) expected.push_back("t.fxasm:1: jump to 'far' skips 4096 words, more than 4095");
        expected.push_back("t.fxasm:1025: the program exceeds 1024 words");
        EXPECT_EQ(errors(source), expected) << filler;
    }
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    // Reserving up front avoids repeated growth for the million-character expressions below.
    out.reserve(text.size() * size_t(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Parentheses and prefix operators nest up to kMaxExpressionDepth levels;
// one more is an error, as is any depth a line can hold (the parser would
// otherwise descend once per level until the stack ran out). Long flat
// expressions are not deep.
TEST(AssemblerErrors, ExpressionsNestAtMost256LevelsDeep) {
    // The expected message hard-codes 256, so the test first pins the constant to that value.
    ASSERT_EQ(kMaxExpressionDepth, 256);
    struct Case {
        const char* label;
        std::string expression;
        // A negative value marks the cases that must fail; every valid case gives a non-negative
        // word.
        int64_t value; // the .word it gives; -1: too deep
    };
    // Each unary sign and each parenthesis is one level, so 128 pairs of -( reach exactly 256, and
    // an even count of minus signs leaves 5 unchanged. Depth does not add up across operands: two
    // 200-deep groups side by side are accepted, and 100,000 additions stay flat. Unclosed
    // parentheses past the limit report the depth, not a missing ')'.
    const Case cases[] = {
        {"256 parentheses", repeated("(", 256) + "7" + repeated(")", 256), 7},
        {"257 parentheses", repeated("(", 257) + "7" + repeated(")", 257), -1},
        {"10,000 parentheses", repeated("(", 10000) + "7" + repeated(")", 10000), -1},
        {"10,000 open parentheses", repeated("(", 10000), -1},
        {"256 minus signs", repeated("-", 256) + "5", 5},
        {"257 minus signs", repeated("-", 257) + "5", -1},
        {"a million minus signs", repeated("-", 1000000) + "5", -1},
        {"a million minus signs and blanks", repeated("- ", 1000000) + "5", -1},
        {"a million plus signs", repeated("+", 1000000) + "5", -1},
        {"a million inversions", repeated("~", 1000000) + "5", -1},
        {"negated parentheses, 2 x 128 levels", repeated("-(", 128) + "3" + repeated(")", 128), 3},
        {"negated parentheses, 2 x 129 levels", repeated("-(", 129) + "3" + repeated(")", 129), -1},
        {"side by side, each 200 deep",
         repeated("(", 200) + "1" + repeated(")", 200) + " + " + repeated("(", 200) + "2" + repeated(")", 200), 3},
        {"100,000 terms", repeated("1 + ", 99999) + "1", 100000},
    };
    for (const Case& c : cases) {
        const AssemblyResult r = assemble("ABS R0\n.word " + c.expression + "\n", "t.fxasm");
        if (c.value >= 0) {
            // A valid expression gives its value as the second word, after ABS.
            EXPECT_EQ(r.words, (std::vector<uint32_t>{opWord(ABS), uint32_t(c.value)})) << c.label;
        } else {
            EXPECT_EQ(r.errors, std::vector<std::string>{"t.fxasm:2: expression nested deeper than 256 levels"})
                << c.label;
        }
    }
}

TEST(AssemblerErrors, FileNameIsTheOneGiven) {
    // The file name is echoed exactly as it was passed, folders included.
    const AssemblyResult r = assemble("ABS R0\nFOO\n", "firmware/mode.fxasm");
    EXPECT_EQ(r.errors, std::vector<std::string>{"firmware/mode.fxasm:2: unknown operation 'FOO'"});
}

} // namespace
} // namespace fxcore::test
