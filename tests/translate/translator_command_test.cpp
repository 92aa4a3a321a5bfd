// fxtranslate as the build runs it, on fxasm's image and line map: the native
// code of each word names the firmware file and line it came from, an
// included file's own among them; a line map that is not the image's, or no
// line map at all, is refused with no output left behind.

#include "CommandTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using fxtest::CommandOutcome;
using fxtest::exists;
using fxtest::readText;
using fxtest::writeText;

class FxtranslateCommand : public fxtest::CommandTest {
protected:
    // A folder with main.fxasm, which includes shared.fxinc, assembled into
    // main.hex, main.lst and main.map; stale.fxasm, main as it was before
    // its second word changed, and short.fxasm, assembled into an image and a
    // map each.
    std::string assembledFolder() {
        const std::string folder = scratchFolder();
        writeText(folder + "/main.fxasm",
                  "; mono\nLDSF R2, IN0\n.include \"shared.fxinc\"\nJZ R2, end\nABS R2\nend:\n");
        writeText(folder + "/shared.fxinc", "; the output\n\nSTSF R2, OUT0\n");
        writeText(folder + "/stale.fxasm", "LDSF R2, IN0\nSTSF R2, OUT1\nJZ R2, end\nABS R2\nend:\n");
        writeText(folder + "/short.fxasm", "LDSF R2, IN0\nNEG R2\n");
        for (const char* name : {"main", "stale", "short"}) {
            const std::string n = name;
            const CommandOutcome r = runIn(folder, std::string(FXASM_PATH) + " " + n + ".fxasm -o " + n +
                                                       ".hex --listing " + n + ".lst --line-map " + n + ".map");
            EXPECT_EQ(r.status, 0) << r.err;
        }
        return folder;
    }

    CommandOutcome runIn(const std::string& folder, const std::string& command) {
        return runCommand("cd " + folder + " && " + command);
    }

    static std::string fxtranslate(const std::string& arguments) {
        return std::string(FXTRANSLATE_PATH) + " " + arguments;
    }
};

TEST_F(FxtranslateCommand, EachWordNamesItsFirmwareFileAndLine) {
    const std::string folder = assembledFolder();
    const CommandOutcome r = runIn(folder, fxtranslate("out.cpp prog main.hex --line-map main.map"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string at = std::filesystem::canonical(folder).string();
    const std::string out = readText(folder + "/out.cpp");
    const std::string expected[] = {
        "    //    0  64020000  LDSF    R2, IN0\n#line 2 \"" + at +
            "/main.fxasm\"\n"
            "    effects::LDSF(r2, core, int32_t(0));\n",
        "    //    1  68020004  STSF    R2, OUT0\n#line 3 \"" + at +
            "/shared.fxinc\"\n"
            "    effects::STSF(core, int32_t(4), r2);\n",
        "    //    2  B4020001  JZ      R2, L4\n#line 4 \"" + at +
            "/main.fxasm\"\n"
            "    if (effects::JZ(r2)) goto done;\n",
        "    //    3  00020000  ABS     R2\n#line 5 \"" + at + "/main.fxasm\"\n    effects::ABS(acc32, r2);\n#line ",
    };
    for (const std::string& text : expected) EXPECT_NE(out.find(text), std::string::npos) << text << "\nin:\n" << out;
    // After the last word, the lines are the output's own again, by its
    // absolute name: the directive gives the number of the line after it.
    const size_t back = out.find("#line ", out.find("effects::ABS"));
    ASSERT_NE(back, std::string::npos);
    const auto lineNumber = std::count(out.begin(), out.begin() + std::ptrdiff_t(back), '\n') + 1;
    EXPECT_EQ(out.substr(back, out.find("done:", back) - back),
              "#line " + std::to_string(lineNumber + 1) + " \"" + at + "/out.cpp\"\n");
}

TEST_F(FxtranslateCommand, ALineMapThatIsNotTheImagesIsRefused) {
    struct Case {
        const char* label;
        std::string arguments;
        int status;
        std::string error;
    };
    const std::string usage = "usage: fxtranslate output.cpp NAME HEXFILE [--line-map MAPFILE] "
                              "[NAME HEXFILE [--line-map MAPFILE] ...]\n(fxtranslate --help tells more)\n";
    const Case cases[] = {
        {"a stale map", "out.cpp prog main.hex --line-map stale.map", 1,
         "fxtranslate: stale.map (the line map of main.hex): word 1 is 0x68020004 in the image but 0x68020005 in "
         "the line map\n"},
        {"the map of a shorter program", "out.cpp prog main.hex --line-map short.map", 1,
         "fxtranslate: short.map (the line map of main.hex): the line map has 2 words, the image 4\n"},
        {"the second program's", "out.cpp a main.hex --line-map main.map b short.hex --line-map main.map", 1,
         "fxtranslate: main.map (the line map of short.hex): the line map has 4 words, the image 2\n"},
        {"the listing", "out.cpp prog main.hex --line-map main.lst", 1,
         "fxtranslate: main.lst (the line map of main.hex): line 1: not a line map of fxasm\n"},
        {"no such map", "out.cpp prog main.hex --line-map absent.map", 1,
         "fxtranslate: cannot read absent.map: No such file or directory\n"},
        {"the output over the map", "main.map prog main.hex --line-map main.map", 2,
         "fxtranslate: the output would overwrite the input 'main.map'\n"},
        {"--line-map without a map", "out.cpp prog main.hex --line-map", 2,
         "fxtranslate: --line-map needs a file name\n" + usage},
        {"--line-map in place of a program", "out.cpp --line-map main.map", 2,
         "fxtranslate: each program is NAME HEXFILE, then perhaps --line-map MAPFILE\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = assembledFolder();
        const std::string map = readText(folder + "/main.map");
        const CommandOutcome r = runIn(folder, fxtranslate(c.arguments));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.error);
        EXPECT_FALSE(exists(folder + "/out.cpp"));
        EXPECT_EQ(readText(folder + "/main.map"), map);
    }
}

} // namespace
