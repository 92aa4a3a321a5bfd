// The translator's own steps: each effect row's operands folded into a call
// (an operand it does not know is an error naming the operation and the
// operand), the line map read and checked against its image, and each word's
// disassembly and #line in the output, which must compile without a warning
// whatever the source files are called.

#include "CommandTest.h"
#include "FXCoreEffects.h"
#include "FXCoreOperations.h"
#include "Translator.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fxcore::translate {
namespace {

// Runs the action and returns the message of any TranslationError it throws, or "(no error)" when
// it returns normally; an exception of any other type passes through and fails the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TranslationError& e) {
        return e.what();
    }
    // A fixed text rather than an empty one, so a failed comparison against an expected message
    // shows plainly that nothing was thrown.
    return "(no error)";
}

// Each case pairs a word's encoded fields with an effect row and the exact call text effectCall
// must build. Registers below 16 become locals, while register 18 stays rf[18]. A memory register
// M lands at rf[18 + M], so M7 5 gives rf[23] and 127 gives rf[145]. K16 0x8000 comes out as
// INT32_MIN.
TEST(TranslatorOperands, EachOperandBecomesItsCode) {
    struct Case {
        const char* label;
        uint32_t word;
        const char* row;
        const char* call;
    } cases[] = {
        {"registers in locals", opWord(ADD) | fieldRa(1) | fieldRb(2), "ADD(ACC, A, B)", "effects::ADD(acc32, r1, r2)"},
        {"MREG0 as a register stays in the core", opWord(MOV) | fieldRa(3) | fieldRb(18), "MOV(RA, B)",
         "effects::MOV(r3, rf[18])"},
        {"memory register read", opWord(LDM) | fieldRa(3) | fieldM7(5), "LDM(RA, M)", "effects::LDM(r3, rf[23])"},
        {"memory register written", opWord(STM) | fieldRa(4) | fieldM7(127), "STM(MW, A)", "effects::STM(rf[145], r4)"},
        {"the constant as decoded", opWord(MULH) | fieldRa(2) | fieldK16(0x8000), "MULH(ACC, A, K)",
         "effects::MULH(acc32, r2, INT32_MIN)"},
        {"delay offset, ACC64", opWord(MACLD) | fieldRa(4) | fieldOff15(100), "MACLD(ACC64, A, DELAY, OFF)",
         "effects::MACLD(acc64, r4, delay, 100)"},
        {"select bit, core, R15", opWord(LFOTAP) | fieldLfo(3, true) | fieldOff15(7),
         "LFOTAP(ACC, CORE, K, SEL, R15, DELAY, OFF)", "effects::LFOTAP(acc32, core, int32_t(37), 1, r15, delay, 7)"},
        {"no operands", opWord(JMP), "JMP()", "effects::JMP()"},
    };
    for (const Case& c : cases) {
        // A fresh translation per case, holding only the word under test and no sources; "OP" is
        // only the operation name passed along, since no case here expects an error.
        ProgramTranslation t("f", {"p", {c.word}, {}});
        EXPECT_EQ(t.effectCall("OP", c.row, decodeWord(c.word)), c.call) << c.label;
    }
}

// Every operand of the engine's table: the translator knows it.
TEST(TranslatorOperands, EveryOperandOfTheEngineTableIsKnown) {
    // One translation serves every operand, so effectCall must work when called many times on it;
    // only the absence of an error is checked, not the code it produces.
    ProgramTranslation t("f", {"p", {opWord(ABS)}, {}});
    for (const effects::OperandInfo& operand : effects::kOperands) {
        const std::string row = "E(" + std::string(operand.name) + ")";
        EXPECT_EQ(errorOf([&] { t.effectCall("E", row, decodeWord(opWord(ABS))); }), "(no error)") << row;
    }
}

// Names are matched exactly: 'a' is refused although 'A' is known. Rows that are an expression,
// lack a closing parenthesis, hold an empty operand or have no parentheses are all refused as not
// being a call.
TEST(TranslatorOperands, AnUnknownNameIsAnErrorNamingTheOperationAndTheOperand) {
    struct Case {
        const char* row;
        const char* error;
    } cases[] = {
        {"ADD(ACC, FOO, B)", "the effect row of ADD names the operand 'FOO', which the translator does not know"},
        {"ADD(ACC, a, B)", "the effect row of ADD names the operand 'a', which the translator does not know"},
        {"ADD(ACC, A + 1)", "the effect row of ADD, 'ADD(ACC, A + 1)', is not a call EFFECT(OPERAND, ...)"},
        {"ADD(ACC, A", "the effect row of ADD, 'ADD(ACC, A', is not a call EFFECT(OPERAND, ...)"},
        {"ADD(ACC,, A)", "the effect row of ADD, 'ADD(ACC,, A)', is not a call EFFECT(OPERAND, ...)"},
        {"ADD", "the effect row of ADD, 'ADD', is not a call EFFECT(OPERAND, ...)"},
    };
    // The word stays fixed as ADD R1, R2, the same as in the first test, so only the row changes
    // from case to case.
    const uint32_t word = opWord(ADD) | fieldRa(1) | fieldRb(2);
    for (const Case& c : cases) {
        ProgramTranslation t("f", {"p", {word}, {}});
        EXPECT_EQ(errorOf([&] { t.effectCall("ADD", c.row, decodeWord(word)); }), c.error) << c.row;
    }
}

// ---- Line maps ----------------------------------------------------------------

const std::string kHeader = std::string(kLineMapHeader) + "\n";

TEST(TranslatorLineMap, FileNamesOfAnyBytesComeBackAsWritten) {
    // Quote and backslash get a backslash, while a line feed and bytes from 0x7F upward become
    // three octal digits: 0xC3 gives \303, 0xA9 gives \251 and 0x7F gives \177.
    EXPECT_EQ(cStringLiteral("a\"b\\c\n\xC3\xA9\x7F"), "\"a\\\"b\\\\c\\012\\303\\251\\177\"");
    const std::vector<uint32_t> words = {0x06010002u, 0xB8000000u};
    // The second line number is INT32_MAX, so the largest int line has to survive writing and
    // reading.
    const std::vector<WordSource> sources = {{"/fw/odd \"name\\\".fxasm", 3},
                                             {"/fw/tab\there\n\xC3\xA9.fxinc", 2147483647}};
    // lineMapText writes the map, and sourcesFromLineMap reads it back against the same words, so
    // a round trip must give each file and line as they were.
    const std::vector<WordSource> read = sourcesFromLineMap(words, lineMapText(words, sources));
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i].file, sources[i].file);
        EXPECT_EQ(read[i].line, sources[i].line);
    }
}

TEST(TranslatorLineMap, WhatIsNoMapOfTheImageIsRefused) {
    const std::vector<uint32_t> image = {0x06010002u};
    struct Case {
        const char* label;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "line 1: empty, not a line map of fxasm"},
        {"a listing", "   0  06010002  ADD R1, R2\n", "line 1: not a line map of fxasm"},
        {"cut short", kHeader + "0 06010002 1 \"a\"", "line 2: the map does not end with a line break"},
        {"no file", kHeader + "0 06010002 1\n", "line 2: expected: address, word (8 hex digits), line, \"file\""},
        {"file unquoted", kHeader + "0 06010002 1 a\n",
         "line 2: expected: address, word (8 hex digits), line, \"file\""},
        {"unknown escape", kHeader + "0 06010002 1 \"a\\q\"\n",
         "line 2: expected: address, word (8 hex digits), line, \"file\""},
        {"lower-case hex", kHeader + "0 06010002 1 \"a\"\n0 0601000a 1 \"a\"\n",
         "line 3: expected: address, word (8 hex digits), line, \"file\""},
        {"out of order", kHeader + "1 06010002 1 \"a\"\n", "line 2: address 1 where 0 comes next"},
        {"line 0", kHeader + "0 06010002 0 \"a\"\n", "line 2: line number 0"},
        {"too few words", kHeader, "the line map has 0 words, the image 1"},
        {"another word", kHeader + "0 06010003 1 \"a\"\n",
         "word 0 is 0x06010002 in the image but 0x06010003 in the line map"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { sourcesFromLineMap(image, c.text); }), c.error) << c.label;
}

// ---- The output -------------------------------------------------------------

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline splits at each line feed, so a trailing line feed adds no empty last element, and a
    // final line without one is still kept.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every "#line N "file"" that hands lines back to the generated file gives the
// number of the line after it there; none names another file.
void expectLinesBackToTheOutput(const std::string& text, const std::string& output) {
    // Element i is line i + 1, and "#line N" numbers the line after it, so a directive back to the
    // output at element i must carry i + 2.
    const std::vector<std::string> lines = linesOf(text);
    int back = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string tail = " \"" + output + "\"";
        // rfind at position 0 is a starts-with test. Directives that name firmware files are
        // skipped, because only those ending in the quoted output name are checked.
        if (lines[i].rfind("#line ", 0) != 0 || lines[i].size() < tail.size() ||
            lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) != 0)
            continue;
        ++back;
        EXPECT_EQ(lines[i], "#line " + std::to_string(i + 2) + tail) << "line " << i + 1;
    }
    // At least one such directive is required, so an output that never returns to its own lines
    // fails instead of passing with nothing checked.
    EXPECT_GT(back, 0);
}

TEST(TranslatorOutput, EachWordHasItsDisassemblyAndItsSourceLine) {
    ProgramInput p;
    p.name = "prog";
    // JZ at word 1 with skip 1 lands at 1 + 1 + 1 = 3, which becomes label L3. JMP at word 5 with
    // skip 0 lands at 6, the end of the program, so it is shown as L6 and coded as goto done.
    p.words = {
        opWord(ADD) | fieldRa(1) | fieldRb(2),   // 0
        opWord(JZ) | fieldRa(16) | fieldSkip(1), // 1: to 3
        0x3A000000u,                             // 2: undefined
        opWord(CLRL),                            // 3
        opWord(ABS) | fieldRa(3) | 0x5u,         // 4: bits ABS ignores
        opWord(JMP) | fieldSkip(0),              // 5: to the end
    };
    // One source per word, by index; word 1 comes from the included file.
    p.sources = {{"/fw/a.fxasm", 3}, {"/fw/inc.fxinc", 1}, {"/fw/a.fxasm", 5},
                 {"/fw/a.fxasm", 6}, {"/fw/a.fxasm", 7},   {"/fw/a.fxasm", 9}};
    const std::string out = translationUnit({p}, "/gen/out.cpp");
    const char* const expected[] = {
        "    //    0  06010002  ADD     R1, R2\n#line 3 \"/fw/a.fxasm\"\n    effects::ADD(acc32, r1, r2);\n",
        "    //    1  B4100001  JZ      ACC32, L3\n#line 1 \"/fw/inc.fxinc\"\n    if (effects::JZ(acc32)) goto L3;\n",
        "    //    2  3A000000  .word   0x3A000000  ; undefined operation (changes nothing)\n",
        "L3:\n    //    3  02000000  CLRL\n#line 6 \"/fw/a.fxasm\"\n    effects::CLRL(acc64);\n",
        "    //    4  00030005  .word   0x00030005  ; ABS     R3 (bits set outside its fields)\n"
        "#line 7 \"/fw/a.fxasm\"\n    effects::ABS(acc32, r3);\n",
        "    //    5  B8000000  JMP     L6\n#line 9 \"/fw/a.fxasm\"\n    if (effects::JMP()) goto done;\n",
    };
    for (const char* text : expected) EXPECT_NE(out.find(text), std::string::npos) << text << "\nin:\n" << out;
    EXPECT_EQ(out.find("#line 5 "), std::string::npos) << out; // the undefined word has no code
    expectLinesBackToTheOutput(out, "/gen/out.cpp");
    // The label and the end of the function are the generated file's again.
    const std::vector<std::string> lines = linesOf(out);
    // lines[i] is line i + 1, so the directive just above each label must give i + 1.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == "L3:" || lines[i] == "done:") {
            EXPECT_EQ(lines[i - 1], "#line " + std::to_string(i + 1) + " \"/gen/out.cpp\"") << lines[i];
        }
    }
}

TEST(TranslatorOutput, WithoutSourcesThereIsNoLineDirective) {
    // Sources are empty, so each word keeps its disassembly comment and call but no directive is
    // written; the unset Rb field reads as R0.
    const std::string out = translationUnit({{"prog", {opWord(ADD) | fieldRa(1), opWord(JMP)}, {}}}, "/gen/out.cpp");
    EXPECT_NE(out.find("    //    0  06010000  ADD     R1, R0\n    effects::ADD(acc32, r1, r0);\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("#line"), std::string::npos) << out;
}

// A program of every operation, undefined words and jumps, with sources in
// files of awkward names (and a program name that would end a comment line):
// the output compiles without a warning.
class TranslatorCompile : public fxtest::CommandTest {};

TEST_F(TranslatorCompile, TheOutputCompilesWithoutWarnings) {
    ProgramInput p;
    // The name ends in a backslash, which at the end of a // comment line would splice the next
    // line into the comment.
    p.name = "odd\\";
    for (const Operation& op : kOperations) {
        uint32_t w = opWord(op.number);
        const FormInfo& form = formInfo(op.form);
        for (int i = 0; i < form.operandCount; ++i)
            w |= encodeField(form.operands[i], form.operands[i] == Field::Skip ? 2u : 0x5A5Au);
        p.words.push_back(w);
        // Each operation's word is followed by a word with bit 24 set, so defined and undefined
        // words alternate.
        p.words.push_back(0x01000000u);
    }
    for (size_t i = 0; i < p.words.size(); ++i)
        p.sources.push_back({i % 2 ? "/fw/quote\"back\\slash\nline.fxinc" : "/fw/caf\xC3\xA9.fxasm", int(i) + 1});
    const std::string source = scratchPath("generated.cpp");
    // The unit is given its own path as the output name, so the directives back to the output name
    // the file actually compiled. The second program has no sources, so both kinds share one unit.
    fxtest::writeText(source, translationUnit({p, {"plain", {opWord(NEG) | fieldRa(1)}, {}}}, source));
    // -fsyntax-only checks the unit without writing an object file, and -Werror turns any warning
    // into a nonzero status; an empty standard error is required as well.
    const fxtest::CommandOutcome r =
        runCommand(std::string(FXCORE_CXX_COMPILER) + " -std=c++20 -fsyntax-only -Wall -Wextra -Werror " +
                   FXCORE_GENERATED_INCLUDES + " " + source);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace fxcore::translate
