// `.include`: another file's lines take the directive's place, so a program
// can share code and constants with others, and what goes wrong inside an
// included file is reported with that file's name and line.

#include "AsmTestSupport.h"
#include "FXCoreOperations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace fxcore::test {
namespace {

// Files by path, as the reader sees them.
struct Files {
    // Contents are keyed by the exact path string, so a key must be spelled the way the assembler
    // resolves the name; the reader does no normalising of its own.
    std::map<std::string, std::string> texts;
    // Every request is recorded, including ones that find nothing, so a test can check how a
    // relative name was resolved and how often files were read.
    std::vector<std::string> read; // the paths asked for, in order
    IncludeReader reader() {
        // The lambda captures this, so the Files object must outlive every assemble call that is
        // given this reader.
        return [this](const std::string& path, std::string& text) {
            read.push_back(path);
            const auto it = texts.find(path);
            // An unknown path reports failure and leaves the text untouched; the assembler turns
            // the false into its own message.
            if (it == texts.end()) return false;
            text = it->second;
            return true;
        };
    }
};

TEST(AssemblerInclude, TheIncludedLinesStandInPlaceOfTheDirective) {
    Files files;
    files.texts["fw/common/frame.fxinc"] = ".equ GAIN 0.5\nMULH R1, GAIN\n";
    // The name is resolved against the folder of "fw/prog.fxasm", and a comment may follow the
    // quoted name on the directive's line.
    const AssemblyResult r =
        assemble("ABS R0\n.include \"common/frame.fxinc\" ; shared\nJMP end\nNEG R2\nend: ABS R3\n", "fw/prog.fxasm",
                 files.reader());
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(files.read, std::vector<std::string>{"fw/common/frame.fxinc"}); // relative to the including file
    // GAIN 0.5 scales to 0.5 × 32768 = 0x4000 in MULH's constant. Words count across files: ABS is
    // word 0, MULH 1, JMP 2 and NEG 3, so end is word 4 and the JMP skips one.
    const std::vector<uint32_t> expected = {
        opWord(ABS) | fieldRa(0),
        opWord(MULH) | fieldRa(1) | fieldK16(0x4000),
        opWord(JMP) | fieldSkip(1), // the label counts words across the files
        opWord(NEG) | fieldRa(2),
        opWord(ABS) | fieldRa(3),
    };
    EXPECT_EQ(r.words, expected);
}

TEST(AssemblerInclude, IncludedFilesMayIncludeOthersAndUseEarlierConstants) {
    Files files;
    files.texts["a.fxinc"] = ".include \"b.fxinc\"\nADDK R0, K + 1\n";
    files.texts["b.fxinc"] = "ADDK R0, K\n";
    // K is defined in the main file before the include, so both nested files can use it. b's line
    // comes first because b is included at the top of a, giving 7, then K + 1 = 8.
    const AssemblyResult r = assemble(".equ K 7\n.include \"a.fxinc\"\n", "p.fxasm", files.reader());
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(r.words, (std::vector<uint32_t>{opWord(ADDK) | fieldK16(7), opWord(ADDK) | fieldK16(8)}));
}

struct IncludeFault {
    const char* label;
    const char* source;
    const char* error;
};

TEST(AssemblerInclude, FaultsNameTheFileAndLineTheyAreIn) {
    // A fault inside an included file carries that file's name and line. The including file's own
    // line count resumes after the directive. A missing file or an unquoted name points at the
    // directive's line. A duplicate constant names the first definition by file and line.
    const IncludeFault cases[] = {
        {"fault inside the included file", "ABS R0\n.include \"bad.fxinc\"\n", "bad.fxinc:2: unknown operation 'FOO'"},
        {"line after the include counts in its own file", ".include \"ok.fxinc\"\nBAR\n", "p.fxasm:2: unknown operation 'BAR'"},
        {"missing file", ".include \"none.fxinc\"\nABS R0\n", "p.fxasm:1: cannot read the included file 'none.fxinc'"},
        {"no quotes", ".include ok.fxinc\nABS R0\n", "p.fxasm:1: .include needs a file name in double quotes"},
        {"a file that includes itself", ".include \"loop.fxinc\"\n", "loop.fxinc:1: 'loop.fxinc' includes itself"},
        {"a constant defined in two files", ".equ K 1\n.include \"k.fxinc\"\n",
         "k.fxinc:1: duplicate constant 'K' (first defined at p.fxasm:1)"},
    };
    for (const IncludeFault& c : cases) {
        // The files are rebuilt for each case so that the read list of one case never carries into
        // the next.
        Files files;
        files.texts["ok.fxinc"] = "ABS R1\n";
        files.texts["bad.fxinc"] = "ABS R1\nFOO\n";
        files.texts["loop.fxinc"] = ".include \"loop.fxinc\"\nABS R0\n";
        files.texts["k.fxinc"] = ".equ K 2\nABS R0\n";
        const AssemblyResult r = assemble(c.source, "p.fxasm", files.reader());
        EXPECT_FALSE(r.ok) << c.label;
        ASSERT_FALSE(r.errors.empty()) << c.label;
        // Only the first message is compared; a case may produce more than one.
        EXPECT_EQ(r.errors.front(), c.error) << c.label;
        EXPECT_TRUE(r.words.empty()) << c.label;
    }
}

TEST(AssemblerInclude, WithoutAReaderAnIncludeIsAnError) {
    // No reader is passed here, so any .include must fail even when the rest of the source is
    // valid.
    const AssemblyResult r = assemble(".include \"x.fxinc\"\nABS R0\n", "t.fxasm");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "t.fxasm:1: cannot include 'x.fxinc': no files can be read here");
}

} // namespace
} // namespace fxcore::test
