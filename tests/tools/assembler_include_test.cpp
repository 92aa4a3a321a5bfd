// `.include`: another file's lines take the directive's place, so a program
// can share code and constants with others, and what goes wrong inside an
// included file is reported with that file's name and line.

#include "AsmTestSupport.h"
#include "FXCoreOperations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fxcore::test {
namespace {

// "./a" and "a/./b" as "a" and "a/b": what a file's identity is to the
// readers here.
std::string withoutDotFolders(std::string path) {
    while (path.rfind("./", 0) == 0) path.erase(0, 2);
    for (size_t at; (at = path.find("/./")) != std::string::npos;) path.erase(at, 2);
    return path;
}

// Files by path, as the reader sees them; "./" in a path changes nothing, as
// on a disk.
struct Files {
    std::map<std::string, std::string> texts;
    std::vector<std::string> read; // the paths asked for, in order
    IncludeReader reader() {
        return [this](const std::string& path, IncludedFile& file, std::string&) {
            read.push_back(path);
            const std::string identity = withoutDotFolders(path);
            const auto it = texts.find(identity);
            if (it == texts.end()) return false;
            file = {it->second, identity};
            return true;
        };
    }
};

TEST(AssemblerInclude, TheIncludedLinesStandInPlaceOfTheDirective) {
    Files files;
    files.texts["fw/common/frame.fxinc"] = ".equ GAIN 0.5\nMULH R1, GAIN\n";
    const AssemblyResult r =
        assemble("ABS R0\n.include \"common/frame.fxinc\" ; shared\nJMP end\nNEG R2\nend: ABS R3\n", "fw/prog.fxasm",
                 files.reader());
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(files.read, std::vector<std::string>{"fw/common/frame.fxinc"}); // relative to the including file
    const std::vector<uint32_t> expected = {
        opWord(ABS) | fieldRa(0),   opWord(MULH) | fieldRa(1) | fieldK16(0x4000),
        opWord(JMP) | fieldSkip(1), // the label counts words across the files
        opWord(NEG) | fieldRa(2),   opWord(ABS) | fieldRa(3),
    };
    EXPECT_EQ(r.words, expected);
}

// Each word's source is the file and line it was written on, the included
// file's own for its words, counted in that file; .word makes a word too.
TEST(AssemblerInclude, EachWordKnowsItsFileAndLine) {
    Files files;
    files.texts["fw/common/frame.fxinc"] = "; shared\n\nMULH R1, 0.5\n.word 7\n";
    const AssemblyResult r = assemble("ABS R0\n\n.include \"common/frame.fxinc\"\nlabel:\n  NEG R2 ; last\n",
                                      "fw/prog.fxasm", files.reader());
    ASSERT_TRUE(r.ok) << r.errors.front();
    ASSERT_EQ(r.sources.size(), r.words.size());
    const std::vector<std::pair<std::string, int>> expected = {
        {"fw/prog.fxasm", 1}, {"fw/common/frame.fxinc", 3}, {"fw/common/frame.fxinc", 4}, {"fw/prog.fxasm", 5}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.sources[i].file, expected[i].first) << "word " << i;
        EXPECT_EQ(r.sources[i].line, expected[i].second) << "word " << i;
    }
    EXPECT_TRUE(assemble("ABS R0\nFOO R1\n", "bad.fxasm").sources.empty()); // none without words
}

// Labels before the directive, as before any statement, name the address of
// the next word: the first of the included lines.
TEST(AssemblerInclude, LabelsBeforeTheDirectiveNameTheFirstIncludedWord) {
    Files files;
    files.texts["w.fxinc"] = "NEG R2\nNEG R3\n";
    const AssemblyResult r = assemble("JMP first\nJNZ R1, second\nfirst: second: .include \"w.fxinc\" ; shared\n"
                                      "ABS R0\n",
                                      "p.fxasm", files.reader());
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(files.read, std::vector<std::string>{"w.fxinc"});
    const std::vector<uint32_t> expected = {
        opWord(JMP) | fieldSkip(1),              // 0: to 2
        opWord(JNZ) | fieldRa(1) | fieldSkip(0), // 1: to 2
        opWord(NEG) | fieldRa(2),                // 2: w.fxinc's first line
        opWord(NEG) | fieldRa(3),
        opWord(ABS) | fieldRa(0),
    };
    EXPECT_EQ(r.words, expected);
}

TEST(AssemblerInclude, IncludedFilesMayIncludeOthersAndUseEarlierConstants) {
    Files files;
    files.texts["a.fxinc"] = ".include \"b.fxinc\"\nADDK R0, K + 1\n";
    files.texts["b.fxinc"] = "ADDK R0, K\n";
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
    const IncludeFault cases[] = {
        {"fault inside the included file", "ABS R0\n.include \"bad.fxinc\"\n", "bad.fxinc:2: unknown operation 'FOO'"},
        {"line after the include counts in its own file", ".include \"ok.fxinc\"\nBAR\n",
         "p.fxasm:2: unknown operation 'BAR'"},
        {"missing file", ".include \"none.fxinc\"\nABS R0\n", "p.fxasm:1: cannot read the included file 'none.fxinc'"},
        {"no quotes", ".include ok.fxinc\nABS R0\n", "p.fxasm:1: .include needs a file name in double quotes"},
        {"a file that includes itself", ".include \"loop.fxinc\"\n", "loop.fxinc:1: 'loop.fxinc' includes itself"},
        {"a constant defined in two files", ".equ K 1\n.include \"k.fxinc\"\n",
         "k.fxinc:1: duplicate constant 'K' (first defined at p.fxasm:1)"},
    };
    for (const IncludeFault& c : cases) {
        Files files;
        files.texts["ok.fxinc"] = "ABS R1\n";
        files.texts["bad.fxinc"] = "ABS R1\nFOO\n";
        files.texts["loop.fxinc"] = ".include \"loop.fxinc\"\nABS R0\n";
        files.texts["k.fxinc"] = ".equ K 2\nABS R0\n";
        const AssemblyResult r = assemble(c.source, "p.fxasm", files.reader());
        EXPECT_FALSE(r.ok) << c.label;
        ASSERT_FALSE(r.errors.empty()) << c.label;
        EXPECT_EQ(r.errors.front(), c.error) << c.label;
        EXPECT_TRUE(r.words.empty()) << c.label;
    }
}

// A file that includes itself is found at its first return, by its identity
// rather than its spelling: "./s.fxinc" is "s.fxinc". Followed instead, it
// would be read again at every level until the depth limit, and a file that
// includes itself several times multiplies that by the number at each level.
TEST(AssemblerInclude, AFileThatIncludesItselfIsFoundHoweverItIsNamed) {
    const IncludeFault cases[] = {
        {"itself as ./", ".include \"s.fxinc\"\n", "s.fxinc:1: './s.fxinc' includes itself"},
        {"through another file", ".include \"a.fxinc\"\n", "b.fxinc:1: './a.fxinc' includes itself"},
        {"the source itself", ".include \"./p.fxasm\"\nABS R0\n", "p.fxasm:1: './p.fxasm' includes itself"},
        {"from a folder", ".include \"inc/c.fxinc\"\n", "inc/c.fxinc:1: './c.fxinc' includes itself"},
    };
    for (const IncludeFault& c : cases) {
        Files files;
        files.texts["s.fxinc"] = ".include \"./s.fxinc\"\nABS R0\n";
        files.texts["a.fxinc"] = ".include \"b.fxinc\"\nABS R0\n";
        files.texts["b.fxinc"] = ".include \"./a.fxinc\"\n";
        files.texts["inc/c.fxinc"] = ".include \"./c.fxinc\"\nABS R0\n";
        files.texts["p.fxasm"] = c.source;
        const AssemblyResult r = assemble(c.source, "p.fxasm", files.reader());
        EXPECT_FALSE(r.ok) << c.label;
        EXPECT_EQ(r.errors, std::vector<std::string>{c.error}) << c.label;
        EXPECT_LE(files.read.size(), 3u) << c.label; // each file read once, the cycle's end once more
    }
}

TEST(AssemblerInclude, AFileThatIncludesItselfFourTimesIsFourErrors) {
    Files files;
    files.texts["s.fxinc"] = "ABS R0\n.include \"./s.fxinc\"\n.include \"s.fxinc\"\n.include \"././s.fxinc\"\n"
                             ".include \"./s.fxinc\"\n";
    const AssemblyResult r = assemble("ABS R1\n.include \"s.fxinc\"\n", "p.fxasm", files.reader());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, (std::vector<std::string>{
                            "s.fxinc:2: './s.fxinc' includes itself",
                            "s.fxinc:3: 's.fxinc' includes itself",
                            "s.fxinc:4: '././s.fxinc' includes itself",
                            "s.fxinc:5: './s.fxinc' includes itself",
                        }));
    EXPECT_EQ(files.read.size(), 5u);
}

// A file may be included more than once, up to kMaxInclusions inclusions in
// all; the one after that is an error, reported once, and nothing more is
// read.
TEST(AssemblerInclude, InclusionsAreBoundedInAll) {
    ASSERT_EQ(kMaxInclusions, 256);
    for (const int count : {256, 257}) {
        Files files;
        files.texts["w.fxinc"] = "NEG R1\n";
        std::string source;
        for (int i = 0; i < count; ++i) source += ".include \"w.fxinc\"\n";
        const AssemblyResult r = assemble(source, "p.fxasm", files.reader());
        EXPECT_EQ(files.read.size(), 256u) << count;
        if (count == 256) {
            EXPECT_TRUE(r.ok) << count;
            EXPECT_EQ(r.words.size(), 256u);
        } else {
            EXPECT_EQ(r.errors, std::vector<std::string>{"p.fxasm:257: more than 256 inclusions"});
        }
    }

    // Four files deep, each including the next four times: 1 + 4 + 16 + 64 +
    // 256 inclusions. Without a bound the levels multiply.
    Files files;
    for (int level = 0; level < 4; ++level) {
        const std::string next = ".include \"l" + std::to_string(level + 1) + ".fxinc\"\n";
        files.texts["l" + std::to_string(level) + ".fxinc"] = next + next + next + next;
    }
    files.texts["l4.fxinc"] = "NEG R1\n";
    const AssemblyResult r = assemble(".include \"l0.fxinc\"\n", "p.fxasm", files.reader());
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    // l0 and three l1 of 85 inclusions each are 256: the fourth l1 is one too many.
    EXPECT_EQ(r.errors[0], "l0.fxinc:4: more than 256 inclusions");
    EXPECT_EQ(files.read.size(), 256u);
}

// A chain of files, each including the next: 16 levels below the source
// assemble, the 17th is an error at the line that would open it.
TEST(AssemblerInclude, IncludesNestAtMost16LevelsDeep) {
    ASSERT_EQ(kMaxIncludeDepth, 16);
    for (const int levels : {16, 17}) {
        SCOPED_TRACE(levels);
        Files files;
        for (int level = 1; level <= levels; ++level) {
            // Built with += only: GCC 12 warns wrongly on "l" + std::to_string().
            std::string text;
            if (level < levels) {
                text += ".include \"l";
                text += std::to_string(level + 1);
                text += ".fxinc\"\n";
            }
            text += "NEG R1\n";
            std::string name = "l";
            name += std::to_string(level);
            name += ".fxinc";
            files.texts[name] = text;
        }
        const AssemblyResult r = assemble(".include \"l1.fxinc\"\nABS R0\n", "p.fxasm", files.reader());
        if (levels == 16) {
            ASSERT_TRUE(r.ok) << r.errors.front();
            EXPECT_EQ(r.words.size(), 17u); // a NEG of each file, then the ABS
            EXPECT_EQ(files.read.size(), 16u);
        } else {
            EXPECT_EQ(r.errors, std::vector<std::string>{"l16.fxinc:1: includes nested deeper than 16"});
            EXPECT_EQ(files.read.size(), 16u); // l17 is never read
        }
    }
}

TEST(AssemblerInclude, TheReadersReasonIsInTheMessage) {
    const IncludeReader folderReader = [](const std::string&, IncludedFile&, std::string& error) {
        error = "it is a folder";
        return false;
    };
    const AssemblyResult r = assemble("ABS R0\n.include \"common\"\n", "fw/p.fxasm", folderReader);
    EXPECT_EQ(r.errors,
              std::vector<std::string>{"fw/p.fxasm:2: cannot read the included file 'fw/common': it is a folder"});
}

TEST(AssemblerInclude, WithoutAReaderAnIncludeIsAnError) {
    const AssemblyResult r = assemble(".include \"x.fxinc\"\nABS R0\n", "t.fxasm");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "t.fxasm:1: cannot include 'x.fxinc': no files can be read here");
}

} // namespace
} // namespace fxcore::test
