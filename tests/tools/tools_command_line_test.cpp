// The command-line tools as the build runs them: fxasm writes the image,
// listing and line map only for a correct source and otherwise leaves what
// was at their paths as it was;
// fxdis prints what fxasm turns back into the same image; fxembed refuses
// texts it cannot embed unchanged, images that do not load and a name given
// twice.

#include "CommandTest.h"
#include "EmbeddedPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using fxtest::CommandOutcome;
using fxtest::exists;
using fxtest::readText;
using fxtest::writeText;

using FxasmCommand = fxtest::CommandTest;
using FxdisCommand = fxtest::CommandTest;
using FxembedCommand = fxtest::CommandTest;

TEST_F(FxasmCommand, WritesImageAndListingForACorrectSource) {
    const std::string source = scratchPath("ok.fxasm"), hex = scratchPath("ok.hex"), lst = scratchPath("ok.lst");
    writeText(source, ".mreg 126 1\nLDSF R2, IN0\nSTSF R2, OUT0\n");
    const CommandOutcome r = runCommand(std::string(FXASM_PATH) + " " + source + " -o " + hex + " --listing " + lst);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string image = readText(hex);
    EXPECT_NE(image.find(":0A1800000000026404000268D40036\n"), std::string::npos) << image; // PRG: 2 words + checksum
    EXPECT_EQ(image.substr(image.size() - 12), ":00000001FF\n");
    EXPECT_NE(readText(lst).find("   1  68020004  STSF R2, OUT0"), std::string::npos);
}

// The line map gives each word's file by its absolute path, however the
// source was named, with the line in that file; a source with errors leaves
// the map at its path as it was.
TEST_F(FxasmCommand, WritesALineMapOfEachWordsFileAndLine) {
    const std::string folder = scratchFolder();
    writeText(folder + "/main.fxasm", "LDSF R2, IN0\n.include \"shared.fxinc\"\nABS R2\n");
    writeText(folder + "/shared.fxinc", "; the output\nSTSF R2, OUT0\n");
    const std::string fxasm = "cd " + folder + " && " + FXASM_PATH;
    CommandOutcome r = runCommand(fxasm + " ./main.fxasm -o main.hex --line-map main.map");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string at = std::filesystem::canonical(folder).string();
    EXPECT_EQ(readText(folder + "/main.map"), "; fxasm line map: address, word, line, file\n"
                                              "0 64020000 1 \"" +
                                                  at +
                                                  "/main.fxasm\"\n"
                                                  "1 68020004 2 \"" +
                                                  at +
                                                  "/shared.fxinc\"\n"
                                                  "2 00020000 3 \"" +
                                                  at + "/main.fxasm\"\n");

    writeText(folder + "/main.fxasm", "LDSF R2, IN0\nFOO R1\n");
    r = runCommand(fxasm + " main.fxasm -o main.hex --line-map main.map");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(readText(folder + "/main.map").find("shared.fxinc"), std::string::npos); // the earlier map
}

TEST_F(FxasmCommand, ErrorsLeaveTheOutputsAsTheyWere) {
    const std::string source = scratchPath("bad.fxasm"), hex = scratchPath("bad.hex"), lst = scratchPath("bad.lst");
    writeText(hex, "stale image\n");
    writeText(lst, "stale listing\n");
    writeText(source, "ABS R0\nFOO R1\nJMP nowhere\n");
    const CommandOutcome r = runCommand(std::string(FXASM_PATH) + " " + source + " -o " + hex + " --listing " + lst);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(source + ":2: unknown operation 'FOO'\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(source + ":3: undefined label 'nowhere'\n"), std::string::npos) << r.err;
    EXPECT_EQ(readText(hex), "stale image\n");
    EXPECT_EQ(readText(lst), "stale listing\n");
}

TEST_F(FxasmCommand, ReadsIncludedFilesBesideTheSource) {
    const std::string source = scratchPath("main.fxasm"), shared = scratchPath("shared.fxinc");
    const std::string hex = scratchPath("main.hex");
    const std::string sharedName = shared.substr(shared.rfind('/') + 1); // in the source's own folder
    writeText(shared, "STSF R2, OUT0\n");
    writeText(source, "LDSF R2, IN0\n.include \"" + sharedName + "\"\n");
    const CommandOutcome r = runCommand(std::string(FXASM_PATH) + " " + source + " -o " + hex);
    EXPECT_EQ(r.status, 0) << r.err;
    // The same two words as the source that writes them out itself.
    EXPECT_NE(readText(hex).find(":0A1800000000026404000268D40036\n"), std::string::npos);

    writeText(shared, "STSF R2, OUT0\nFOO\n");
    const CommandOutcome bad = runCommand(std::string(FXASM_PATH) + " " + source + " -o " + hex);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(shared + ":2: unknown operation 'FOO'\n"), std::string::npos) << bad.err;
    EXPECT_NE(readText(hex).find(":0A1800000000026404000268D40036\n"), std::string::npos); // the first run's
}

// Deep expressions are an assembly error like any other, with the file and
// line, never a crash.
TEST_F(FxasmCommand, TooDeepExpressionsAreAnErrorNotACrash) {
    const std::string source = scratchPath("deep.fxasm"), hex = scratchPath("deep.hex");
    for (const std::string& expression :
         {std::string(10000, '(') + "1" + std::string(10000, ')'), std::string(1000000, '-') + "1"}) {
        writeText(source, "ABS R0\nADDK R0, " + expression + "\n");
        const CommandOutcome r = runCommand(std::string(FXASM_PATH) + " " + source + " -o " + hex);
        EXPECT_EQ(r.status, 1) << expression.substr(0, 3);
        EXPECT_EQ(r.err, source + ":2: expression nested deeper than 256 levels\nfxasm: 1 error; no output written\n");
        EXPECT_FALSE(exists(hex));
    }
}

// Includes as files on disk: a file is one file however it is named (a
// link, "./"), so a cycle is found at once; a folder is no source.
TEST_F(FxasmCommand, IncludeCyclesAndFoldersOnDisk) {
    struct Case {
        const char* label;
        const char* sInc; // s.inc, which main.fxasm includes
        const char* error;
    };
    const Case cases[] = {
        {"./s.inc and s.inc", ".include \"./s.inc\"\nABS R0\n", "s.inc:1: './s.inc' includes itself\n"},
        {"itself four times",
         ".include \"./s.inc\"\n.include \"./s.inc\"\n.include \"./s.inc\"\n.include \"./s.inc\"\n",
         "s.inc:1: './s.inc' includes itself\ns.inc:2: './s.inc' includes itself\n"
         "s.inc:3: './s.inc' includes itself\ns.inc:4: './s.inc' includes itself\n"},
        {"the source through a link", ".include \"back.inc\"\n", "s.inc:1: 'back.inc' includes itself\n"},
        {"through another folder", ".include \"sub/../s.inc\"\n", "s.inc:1: 'sub/../s.inc' includes itself\n"},
        {"a folder", ".include \"sub\"\nABS R0\n", "s.inc:1: cannot read the included file 'sub': it is a folder\n"},
    };
    for (const Case& c : cases) {
        const std::string folder = scratchFolder();
        std::filesystem::create_directory(folder + "/sub");
        std::filesystem::create_symlink("main.fxasm", folder + "/back.inc");
        writeText(folder + "/main.fxasm", "ABS R1\n.include \"s.inc\"\n");
        writeText(folder + "/s.inc", c.sInc);
        // Without the checks the fan-out of "itself four times" runs for
        // minutes: the time limit turns that into a failure.
        const CommandOutcome r =
            runCommand("cd " + folder + " && timeout 60 " + FXASM_PATH + " main.fxasm -o main.hex");
        EXPECT_EQ(r.status, 1) << c.label;
        const size_t errors = std::count(c.error, c.error + std::strlen(c.error), '\n');
        EXPECT_EQ(r.err, c.error + std::string("fxasm: ") + std::to_string(errors) + " error" +
                             (errors == 1 ? "" : "s") + "; no output written\n")
            << c.label;
        EXPECT_FALSE(exists(folder + "/main.hex")) << c.label;
    }
}

// Wrong use: the reason, then the usage, on standard error (the table of
// tool_promise_test.cpp holds what every tool shares).
TEST_F(FxasmCommand, MissingInputOrArgumentsFail) {
    const std::string absent = scratchPath("absent.fxasm"), hex = scratchPath("x.hex");
    CommandOutcome r = runCommand(std::string(FXASM_PATH) + " " + absent + " -o " + hex);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "fxasm: cannot read " + absent + ": No such file or directory\n");
    EXPECT_FALSE(exists(hex));
    const std::string usage = "usage: fxasm input.fxasm -o output.hex [--listing output.lst] [--line-map output.map]\n"
                              "(fxasm --help tells more)\n";
    struct Case {
        const char* args;
        const char* reason;
    };
    const Case cases[] = {
        {" only-input.fxasm", "no output given (-o output.hex)"},
        {" -o x.hex", "no source given"},
        {" a.fxasm b.fxasm -o x.hex", "more than one source given: 'a.fxasm' and 'b.fxasm'"},
        {" a.fxasm -o", "-o needs a file name"},
        {" a.fxasm -o x.hex --lst y", "unknown option '--lst'"},
    };
    for (const Case& c : cases) {
        r = runCommand(std::string(FXASM_PATH) + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, "fxasm: " + std::string(c.reason) + "\n" + usage) << c.args;
    }
    r = runCommand(FXASM_PATH);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, usage);
}

TEST_F(FxdisCommand, EmbeddedImagesSurviveDisassemblyAndReassembly) {
    for (int i = 0; i < fxcoreplug::kEmbeddedProgramCount; ++i) {
        const std::string original = scratchPath(std::to_string(i) + ".hex");
        const std::string source = scratchPath(std::to_string(i) + ".fxasm");
        const std::string again = scratchPath(std::to_string(i) + "_again.hex");
        writeText(original, fxcoreplug::kEmbeddedPrograms[i].hexText);
        const CommandOutcome listing = runCommand(std::string(FXDIS_PATH) + " " + original);
        ASSERT_EQ(listing.status, 0) << listing.err;
        writeText(source, listing.out);
        const CommandOutcome assembled = runCommand(std::string(FXASM_PATH) + " " + source + " -o " + again);
        ASSERT_EQ(assembled.status, 0) << assembled.err;
        EXPECT_EQ(readText(again), fxcoreplug::kEmbeddedPrograms[i].hexText) << listing.out;
    }
}

TEST_F(FxdisCommand, ImageThatDoesNotLoadIsAnError) {
    const std::string hex = scratchPath("empty.hex");
    writeText(hex, ":00000001FF\n");
    const CommandOutcome r = runCommand(std::string(FXDIS_PATH) + " " + hex);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No program section"), std::string::npos) << r.err;
}

TEST_F(FxembedCommand, RefusesTextsWithCarriageReturnsOrWithoutFinalLineFeed) {
    const std::string hex = scratchPath("p.hex"), names = scratchPath("p.names"), out = scratchPath("table.cpp");
    writeText(hex, fxcoreplug::kEmbeddedPrograms[0].hexText);
    const std::string command = std::string(FXEMBED_PATH) + " " + out + " prog " + hex + " " + names;
    for (const char* bad : {"NAME x\r\n", "NAME x", ""}) {
        writeText(names, bad);
        writeText(out, "stale\n");
        const CommandOutcome r = runCommand(command);
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.err.find(names), std::string::npos);
        EXPECT_EQ(readText(out), "stale\n");
    }
    writeText(names, "NAME \"quoted\" \\ back\tslash\n");
    const CommandOutcome r = runCommand(command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readText(out).find("\"NAME \\\"quoted\\\" \\\\ back\\tslash\\n\""), std::string::npos) << readText(out);
}

// The program loader decides what is a program image: a text that is no
// Intel-HEX, or HEX without a program, is refused naming the file; so is a
// program name given twice. The table stays as it was.
TEST_F(FxembedCommand, RefusesImagesThatDoNotLoadAndNamesGivenTwice) {
    const std::string hex = scratchPath("p.hex"), names = scratchPath("p.names"), out = scratchPath("table.cpp");
    const std::string other = scratchPath("other.hex");
    writeText(hex, fxcoreplug::kEmbeddedPrograms[0].hexText);
    writeText(names, fxcoreplug::kEmbeddedPrograms[0].controlNamesText);
    struct Case {
        const char* label;
        std::string otherText;
        std::string args; // after the output
        std::string error;
    };
    const Case cases[] = {
        {"plain text", "NAME x\n", "a " + other + " " + names,
         "fxembed: " + other + " is no program image: Line 1: record does not start with ':'\n"},
        {"HEX without a program", ":00000001FF\n", "a " + other + " " + names,
         "fxembed: " + other +
             " is no program image: No program section at HEX address 6144; this does not look "
             "like an assembled FXCore program\n"},
        {"a name twice", "", "a " + hex + " " + names + " b " + hex + " " + names + " a " + hex + " " + names,
         "fxembed: the program name 'a' is given twice\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeText(other, c.otherText);
        writeText(out, "stale\n");
        const CommandOutcome r = runCommand(std::string(FXEMBED_PATH) + " " + out + " " + c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(readText(out), "stale\n");
    }
}

} // namespace
