// The command-line tools as the build runs them: fxasm writes the image and
// listing only for a correct source and leaves no file behind otherwise;
// fxdis prints what fxasm turns back into the same image; fxembed refuses
// texts it cannot embed unchanged.

#include "EmbeddedPrograms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Paths handed out during the current test. TearDown deletes them and empties the list, so the
// list only ever holds the running test's files.
std::vector<std::string> s_scratchFiles;

// A file name of this test and process, so that test runs side by side
// (the Release and sanitizer builds, parallel ctest) never share files. The
// files go when the test ends.
std::string scratchPath(const std::string& leaf) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The same leaf asked for twice in one test gives the same path and is listed twice; the
    // second removal simply fails without effect.
    s_scratchFiles.push_back(::testing::TempDir() + "tools_" + std::to_string(getpid()) + "_" + info->name() + "_" + leaf);
    return s_scratchFiles.back();
}

class CommandTest : public ::testing::Test {
protected:
    // Runs after every test, whether it passed or failed, so no output of one test can satisfy a
    // later test's checks.
    void TearDown() override {
        for (const std::string& path : s_scratchFiles) std::remove(path.c_str());
        s_scratchFiles.clear();
    }
};
using FxasmCommand = CommandTest;
using FxdisCommand = CommandTest;
using FxembedCommand = CommandTest;

void writeText(const std::string& path, const std::string& text) {
    // Binary mode keeps line endings exactly as written, which the fxembed test relies on for its
    // carriage returns.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file counts as present when it can be opened for reading.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Runs the command with its standard error in `errors`; returns the exit code.
int run(const std::string& command, std::string& errors) {
    const std::string errorFile = scratchPath("stderr.txt");
    // The command runs through the shell, which performs the redirection of standard error added
    // here.
    const int status = std::system((command + " 2>" + errorFile).c_str());
    errors = readText(errorFile);
    std::remove(errorFile.c_str());
    // A command ended by a signal rather than by exiting gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FxasmCommand, WritesImageAndListingForACorrectSource) {
    const std::string source = scratchPath("ok.fxasm"), hex = scratchPath("ok.hex"), lst = scratchPath("ok.lst");
    // The .mreg preset is written into the image alongside the two program words.
    writeText(source, ".mreg 126 1\nLDSF R2, IN0\nSTSF R2, OUT0\n");
    std::string errors;
    EXPECT_EQ(run(std::string(FXASM_PATH) + " " + source + " -o " + hex + " --listing " + lst, errors), 0);
    EXPECT_EQ(errors, "");
    const std::string image = readText(hex);
    // The program record is matched as one whole string, so the words and their checksum are
    // checked together.
    EXPECT_NE(image.find(":0A1800000000026404000268D40036\n"), std::string::npos) << image; // PRG: 2 words + checksum
    // The last 12 characters must be the end-of-file record, so nothing may follow it.
    EXPECT_EQ(image.substr(image.size() - 12), ":00000001FF\n");
    // STSF is the second word, so it is listed at address 1.
    EXPECT_NE(readText(lst).find("   1  68020004  STSF R2, OUT0"), std::string::npos);
}

TEST_F(FxasmCommand, ErrorsLeaveNoOutputBehind) {
    const std::string source = scratchPath("bad.fxasm"), hex = scratchPath("bad.hex"), lst = scratchPath("bad.lst");
    // Old outputs are written first, so the test shows that fxasm deletes them rather than merely
    // not writing new ones.
    writeText(hex, "stale image\n");
    writeText(lst, "stale listing\n");
    writeText(source, "ABS R0\nFOO R1\nJMP nowhere\n");
    std::string errors;
    EXPECT_EQ(run(std::string(FXASM_PATH) + " " + source + " -o " + hex + " --listing " + lst, errors), 1);
    EXPECT_NE(errors.find(source + ":2: unknown operation 'FOO'\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find(source + ":3: undefined label 'nowhere'\n"), std::string::npos) << errors;
    EXPECT_FALSE(exists(hex));
    EXPECT_FALSE(exists(lst));
}

TEST_F(FxasmCommand, MissingInputOrArgumentsFail) {
    std::string errors;
    // Exit code 2 covers an unreadable input and a missing -o argument, which keeps them apart
    // from the code 1 given for errors in a source.
    EXPECT_EQ(run(std::string(FXASM_PATH) + " " + scratchPath("absent.fxasm") + " -o " + scratchPath("x.hex"), errors), 2);
    EXPECT_NE(errors.find("cannot read"), std::string::npos);
    EXPECT_FALSE(exists(scratchPath("x.hex")));
    EXPECT_EQ(run(std::string(FXASM_PATH) + " only-input.fxasm", errors), 2);
    EXPECT_NE(errors.find("usage"), std::string::npos);
}

TEST_F(FxdisCommand, EmbeddedImagesSurviveDisassemblyAndReassembly) {
    // Each embedded program makes a round trip: it is written out as hex, disassembled by fxdis
    // into a source through shell redirection, then assembled again. The new image must equal the
    // embedded text byte for byte.
    for (int i = 0; i < fxcoreplug::kEmbeddedProgramCount; ++i) {
        const std::string original = scratchPath(std::to_string(i) + ".hex");
        const std::string source = scratchPath(std::to_string(i) + ".fxasm");
        const std::string again = scratchPath(std::to_string(i) + "_again.hex");
        writeText(original, fxcoreplug::kEmbeddedPrograms[i].hexText);
        std::string errors;
        // ASSERT stops at the first program that fails, because the later steps would read files
        // that were never written.
        ASSERT_EQ(run(std::string(FXDIS_PATH) + " " + original + " >" + source, errors), 0) << errors;
        ASSERT_EQ(run(std::string(FXASM_PATH) + " " + source + " -o " + again, errors), 0) << errors;
        EXPECT_EQ(readText(again), fxcoreplug::kEmbeddedPrograms[i].hexText) << readText(source);
    }
}

TEST_F(FxdisCommand, ImageThatDoesNotLoadIsAnError) {
    const std::string hex = scratchPath("empty.hex");
    // A file holding only the end-of-file record has no program to disassemble, so fxdis must exit
    // with 1.
    writeText(hex, ":00000001FF\n");
    std::string errors;
    EXPECT_EQ(run(std::string(FXDIS_PATH) + " " + hex + " >/dev/null", errors), 1);
    EXPECT_NE(errors.find("No program section"), std::string::npos) << errors;
}

TEST_F(FxembedCommand, RefusesTextsWithCarriageReturnsOrWithoutFinalLineFeed) {
    const std::string hex = scratchPath("p.hex"), names = scratchPath("p.names"), out = scratchPath("table.cpp");
    writeText(hex, ":00000001FF\n");
    std::string errors;
    // A CRLF line, a text without its final line feed and an empty text must each be refused. The
    // stale output is rewritten each round, so its removal is checked every time.
    for (const char* bad : {"NAME x\r\n", "NAME x", ""}) {
        writeText(names, bad);
        writeText(out, "stale\n");
        EXPECT_EQ(run(std::string(FXEMBED_PATH) + " " + out + " prog " + hex + " " + names, errors), 1) << bad;
        // The message must name the offending names file.
        EXPECT_NE(errors.find(names), std::string::npos);
        EXPECT_FALSE(exists(out));
    }
    // A text with double quotes, a backslash and a tab is accepted. It comes out as a C++ string
    // literal with each of these escaped and its final line feed written as \n.
    writeText(names, "NAME \"quoted\" \\ back\tslash\n");
    EXPECT_EQ(run(std::string(FXEMBED_PATH) + " " + out + " prog " + hex + " " + names, errors), 0) << errors;
    EXPECT_NE(readText(out).find("\"NAME \\\"quoted\\\" \\\\ back\\tslash\\n\""), std::string::npos) << readText(out);
}

} // namespace
