/*
 * Exercises loadFromFile on real files written into a scratch folder for each test. The file's
 * bytes go through the same parsing as loadFromText. A successful load names the program after the
 * file's last path part without its last extension, unless a name is already set. A file that
 * cannot be opened fails with "Could not open <path>" and leaves the program as it was. A file
 * that opens but does not parse clears the words and sets no name.
 */
#include "CommandTest.h"
#include "FXCoreProgram.h"
#include "HexTextBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

using fxcore::FXCoreProgram;
using fxcoretest::HexTextBuilder;
using testing::ElementsAre;
using testing::IsEmpty;

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards (CommandTest's
// scratch folder, directly in the temporary folder whatever the test's name).
class ProgramFile : public fxtest::CommandTest {
protected:
    void SetUp() override { dir = scratchFolder(); }

    // Creates missing parent folders, so that cases such as "dir/x.hex" work. Binary mode writes
    // content byte for byte, so CR LF pairs and NUL bytes reach the loader unchanged.
    std::string write(const std::string& relative, const std::string& content) {
        const fs::path path = dir / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // A valid two-word program with an end record, so that any failure in these tests comes from
    // the file handling alone.
    static std::string validText() { return HexTextBuilder().program({0xCAFE0001, 2}).eof().str(); }

    fs::path dir;
};

} // namespace

struct NameCase {
    const char* label;
    const char* file; // relative to the test folder
    const char* name;
};
// Lets gtest print only the label when a parameterised case fails.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class ProgramFileNames : public ProgramFile, public testing::WithParamInterface<NameCase> {};

TEST_P(ProgramFileNames, ComeFromTheFileName) {
    // Each case writes the same valid text, so only the path decides the expected name.
    const std::string path = write(GetParam().file, validText());
    FXCoreProgram p{};
    const auto r = p.loadFromFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_THAT(p.words, ElementsAre(0xCAFE0001u, 2u));
    // Only the last extension is removed: "b.c.hex" gives "b.c", ".hex" gives "", and "prog."
    // gives "prog". A dot in a folder name, as in "v1.2/prog", is never taken as an extension.
    EXPECT_EQ(p.name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Loader, ProgramFileNames,
                         testing::Values(NameCase{"FolderAndExtension", "dir/x.hex", "x"},
                                         // A backslash separates folders too (a plain character on this system).
                                         NameCase{"BackslashAndTwoDots", "a\\b.c.hex", "b.c"},
                                         NameCase{"OnlyAnExtension", ".hex", ""},
                                         NameCase{"NoExtension", "noext", "noext"},
                                         NameCase{"DotInFolderOnly", "v1.2/prog", "prog"},
                                         NameCase{"TrailingDot", "prog.", "prog"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A name set before the load takes priority over the file name.
TEST_F(ProgramFile, ExistingNameIsKept) {
    FXCoreProgram p{};
    p.name = "mine";
    EXPECT_TRUE(p.loadFromFile(write("other.hex", validText())).ok);
    EXPECT_EQ(p.name, "mine");
}

// The file opens, so unlike the missing-file case the load resets the words, yet no name comes
// from the file.
TEST_F(ProgramFile, FailedLoadSetsNoNameButClearsTheProgram) {
    FXCoreProgram p{};
    p.words = {1, 2, 3};
    const auto r = p.loadFromFile(write("bad.hex", ":00000001FF\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "No program section at HEX address 6144; this does not look like an assembled FXCore program");
    EXPECT_EQ(p.name, "");
    EXPECT_TRUE(p.words.empty());
}

// Failing to open happens before anything is reset, so words, presets and name all keep their
// earlier values.
TEST_F(ProgramFile, MissingFileLeavesTheProgramUntouched) {
    FXCoreProgram p{};
    p.words = {4, 5};
    p.presets.mreg[3] = 33;
    p.name = "";
    const std::string path = (dir / "missing.hex").string();
    const auto r = p.loadFromFile(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Could not open " + path);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_THAT(p.words, ElementsAre(4u, 5u));
    EXPECT_EQ(p.presets.mreg[3], 33);
    EXPECT_EQ(p.name, "");
}

// A folder exists under the path but cannot be read as a file, and it gives the same error as a
// missing file.
TEST_F(ProgramFile, FolderCannotBeOpened) {
    FXCoreProgram p{};
    p.words = {4};
    fs::create_directories(dir / "folder.hex");
    const std::string path = (dir / "folder.hex").string();
    const auto r = p.loadFromFile(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Could not open " + path);
    EXPECT_THAT(p.words, ElementsAre(4u));
    EXPECT_EQ(p.name, "");
}

TEST_F(ProgramFile, BytesAreReadUnchanged) {
    // CR LF line ends reach the loader as they are; the error names the line
    // an editor shows.
    std::string text = HexTextBuilder().program({1}).str() + "\r\n\r\nbad\r\n";
    FXCoreProgram p{};
    EXPECT_EQ(p.loadFromFile(write("crlf.hex", text)).error, "Line 4: record does not start with ':'");

    // A NUL byte inside the file is data like any other.
    text = HexTextBuilder().program({1}).eof().str() + std::string("\0garbage", 8);
    // The end record stops reading, so the NUL byte and the text after it are never parsed.
    const auto r = p.loadFromFile(write("nul.hex", text));
    EXPECT_TRUE(r.ok) << r.error;
}
