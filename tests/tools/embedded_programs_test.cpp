// The generated table of embedded programs: three records and a null record,
// the names, the control-names texts byte for byte, and the program images'
// sections as far as the presets decide them.

#include "EmbeddedPrograms.h"
#include "FXCoreProgram.h"
#include "HexImage.h"
#include "ImagePresets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fxcoreplug {
namespace {

// The expected names, in the order of the table's first three records and of the modes that
// controlNamesText takes.
const char* const kNames[3] = {"dw-solvey-vozavad_0", "dw-solvey-vozavad_1", "dw-solvey-vozavad_2"};

// Rebuilds the control-names text for mode 0, 1 or 2 from the shared lines plus that mode's word
// and remark. The test compares it byte for byte, so every space and line feed here must match the
// embedded text. A mode outside 0 to 2 reads past both arrays.
std::string controlNamesText(int mode) {
    static const char* const kModeWord[3] = {"SHIMMER", "ECHO", "MOD"};
    static const char* const kRemark[3] = {
        "; Shimmer reverb. DELAY sets the decay in this mode.",
        "; Delay. TWEAK sets feedback in this mode.",
        "; Chorus. TWEAK sets chorus depth and rate in this mode.",
    };
    const std::string m = kModeWord[mode];
    return "; DW-SOLVEY-VOZAVAD, mode " + std::to_string(mode) + " (" + m + ").\n" +
           ";\n"
           "; Names read off the printed panel. Unlike the Quessel Delay Vozavad, which\n"
           "; shares this enclosure and this marker layer, the pots here run across the\n"
           "; rows rather than down the columns: the firmware reads POT0 as REVERB,\n"
           "; POT1 as DELAY, POT2 as MIX and POT3 as TWEAK -- the panel's own reading\n"
           "; order. The centre position carries the mode toggle, MOD / SHIMMER / ECHO.\n"
           ";\n" +
           kRemark[mode] + "\n" + "NAME    Solvey Tavrin Vozavad (" + m + ")\n" +
           "PANEL   solvey-tavrin-classic\n"
           "#POT0   REVERB\n"
           "#POT1   DELAY\n"
           "#POT2   MIX\n"
           "#POT3   TWEAK\n"
           "#POT4   mode   Mod/Shimmer/Echo\n"
           "#SW4    BYPASS\n"
           "#USER0  ENGAGED\n";
}

// Counts line feeds only, so a last line without '\n' would not be counted.
size_t lineCount(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Reads a little-endian 16-bit word: the low byte at address, the high byte at address + 1. For
// example, the bytes 0x34 then 0x12 give 0x1234. Nothing checks bounds, so the image must reach
// address + 1.
unsigned word16(const std::vector<uint8_t>& image, size_t address) {
    return image[address] | unsigned(image[address + 1]) << 8;
}

// After the three programs comes a record whose three pointers are all null, so the table can be
// walked until name is null.
TEST(EmbeddedPrograms, TableHoldsThreeProgramsAndANullRecord) {
    ASSERT_EQ(kEmbeddedProgramCount, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(kEmbeddedPrograms[i].name, nullptr);
        EXPECT_STREQ(kEmbeddedPrograms[i].name, kNames[i]);
        EXPECT_NE(kEmbeddedPrograms[i].hexText, nullptr);
        EXPECT_NE(kEmbeddedPrograms[i].controlNamesText, nullptr);
    }
    EXPECT_EQ(kEmbeddedPrograms[3].name, nullptr);
    EXPECT_EQ(kEmbeddedPrograms[3].hexText, nullptr);
    EXPECT_EQ(kEmbeddedPrograms[3].controlNamesText, nullptr);
}

TEST(EmbeddedPrograms, ControlNamesTextsAreEmbeddedByteForByte) {
    // The expected lengths for modes 0, 1 and 2. The texts differ only where the mode word and the
    // remark differ.
    const size_t kChars[3] = {658, 642, 654};
    for (int i = 0; i < 3; ++i) {
        const std::string text = kEmbeddedPrograms[i].controlNamesText;
        EXPECT_EQ(text, controlNamesText(i)) << i;
        // 18 lines: 8 comment lines, the remark, NAME, PANEL and 7 control lines.
        EXPECT_EQ(lineCount(text), 18u) << i;
        EXPECT_EQ(text.size(), kChars[i]) << i;
    }
}

TEST(EmbeddedPrograms, HexTextsAreUpperCaseLinesEndingInLineFeeds) {
    for (int i = 0; i < 3; ++i) {
        const std::string hex = kEmbeddedPrograms[i].hexText;
        ASSERT_FALSE(hex.empty());
        EXPECT_EQ(hex.back(), '\n');
        EXPECT_EQ(hex.find('\r'), std::string::npos);
        // Only colons, upper-case hex digits and line feeds may appear, so a lower-case digit, a
        // space or a carriage return fails the check.
        EXPECT_EQ(hex.find_first_not_of(":0123456789ABCDEF\n"), std::string::npos);
        // The last 12 characters must be the 11-character end-of-file record followed by its line
        // feed.
        EXPECT_EQ(hex.substr(hex.size() - 12), ":00000001FF\n");
    }
}

TEST(EmbeddedPrograms, SectionChecksumsFollowFromThePresets) {
    for (int i = 0; i < 3; ++i) {
        // The parsed bytes are indexed by image address. The checksum words at 512, 2112 and 4144
        // are each compared with the preset that has the same index.
        const std::vector<uint8_t> image = fxcore::images::parseHexImage(kEmbeddedPrograms[i].hexText).bytes;
        EXPECT_EQ(word16(image, 512), fxcore::images::kImagePresets[i].mregChecksum) << i;
        EXPECT_EQ(word16(image, 2112), fxcore::images::kImagePresets[i].cregChecksum) << i;
        EXPECT_EQ(word16(image, 4144), fxcore::images::kImagePresets[i].sfrChecksum) << i;
    }
}

TEST(EmbeddedPrograms, ImagesLoadWithoutWarningsAndCarryTheirPresets) {
    for (int i = 0; i < 3; ++i) {
        fxcore::FXCoreProgram program;
        const fxcore::FXCoreProgram::Result r = program.loadFromText(kEmbeddedPrograms[i].hexText);
        // ASSERT ends the whole test at the first program that fails to load, so the later
        // programs go unchecked.
        ASSERT_TRUE(r.ok) << i << ": " << r.error;
        EXPECT_TRUE(r.warnings.empty()) << i;

        const fxcore::FXCoreCore::Presets expected = fxcore::images::expectedPresets(i);
        // Compares the two Presets objects as raw bytes, so every byte within sizeof must match,
        // padding included.
        EXPECT_EQ(std::memcmp(&program.presets, &expected, sizeof expected), 0) << i;
    }
}

} // namespace
} // namespace fxcoreplug
