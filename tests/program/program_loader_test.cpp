/*
 * Pins down how loadFromText turns Intel HEX text into an FXCoreProgram. Records are parsed line
 * by line into a byte image until the end record. The image is then read as sections at fixed
 * addresses: MREG from 0, CREG from 2048, SFR from 4096 and program words from 6144, each followed
 * by a 16-bit little-endian sum of its bytes. Record errors stop the load with the line number,
 * while most section problems only add warnings, listed in section order. Each load starts from
 * empty words and default presets and never touches the name.
 */
#include "FXCoreProgram.h"
#include "HexTextBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using fxcore::FXCoreProgram;
using fxcoretest::Bytes;
using fxcoretest::hexRecord;
using fxcoretest::HexTextBuilder;
using fxcoretest::le32;
using fxcoretest::withChecksum;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// Returned when no byte at or beyond 6144 was written, for example when the end record comes first
// or an extended address moves the data elsewhere.
const char* const kNoProgram =
    "No program section at HEX address 6144; this does not look like an assembled FXCore program";
// Only ever a warning: a load without an end record still succeeds if a program section is
// present.
const char* const kNoEof = "No end-of-file record; the HEX may be truncated";

// A minimal valid program: one word and its checksum, then the end record.
std::string oneWordProgram(uint32_t word = 0x12345678) { return HexTextBuilder().program({word}).eof().str(); }

// Compares the whole struct byte for byte, so every register array and timing field must match.
bool presetsEqual(const fxcore::FXCoreCore::Presets& a, const fxcore::FXCoreCore::Presets& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Sets the defaults explicitly, although a value-initialised program already holds them, as the
// second defaults test checks.
FXCoreProgram freshProgram() {
    FXCoreProgram p{};
    p.presets = FXCoreProgram::defaultPresets();
    return p;
}

} // namespace

TEST(ProgramDefaults, DefaultPresetsHoldTheDocumentedValues) {
    const auto p = FXCoreProgram::defaultPresets();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.creg[i], 0) << i;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(p.mreg[i], 0) << i;
    // sfr has 49 entries: 10 through 15 default to 10, 44 to 32767, and all others to 0.
    for (int i = 0; i < 49; ++i) {
        const int32_t expected = (i >= 10 && i <= 15) ? 10 : i == 44 ? 32767 : 0;
        EXPECT_EQ(p.sfr[i], expected) << "sfr " << i;
    }
    EXPECT_THAT(p.userInit, ElementsAre(0, 0));
    EXPECT_EQ(p.tapLongPress, 36000);
    EXPECT_EQ(p.tapDebounce, 480);
    EXPECT_EQ(p.switchDebounce, 480);
    EXPECT_EQ(p.extraTiming0, 2400);
    EXPECT_EQ(p.extraTiming1, 960);
}

TEST(ProgramDefaults, AValueInitialisedProgramIsEmptyWithDefaultPresets) {
    const FXCoreProgram p{};
    EXPECT_TRUE(p.words.empty());
    EXPECT_TRUE(p.name.empty());
    EXPECT_TRUE(presetsEqual(p.presets, FXCoreProgram::defaultPresets()));
}

TEST(ProgramLoad, MinimalProgramLoadsCleanly) {
    FXCoreProgram p = freshProgram();
    p.name = "kept";
    // The text has no MREG, CREG or SFR section, so the presets stay at their defaults.
    const auto r = p.loadFromText(oneWordProgram(0xDEADBEEF));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.error, "");
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_THAT(p.words, ElementsAre(0xDEADBEEFu));
    EXPECT_TRUE(presetsEqual(p.presets, FXCoreProgram::defaultPresets()));
    EXPECT_EQ(p.name, "kept"); // loading from text never touches the name
}

// The missing end record is reported even though the load fails, so warnings and an error can come
// together.
TEST(ProgramLoad, EmptyTextWarnsAndFindsNoProgram) {
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText("");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kNoProgram);
    EXPECT_THAT(r.warnings, ElementsAre(kNoEof));
}

// An end record was seen, so no warning is given and only the missing program section fails the
// load.
TEST(ProgramLoad, EndRecordAloneFindsNoProgramWithoutWarning) {
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(":00000001FF");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kNoProgram);
    EXPECT_THAT(r.warnings, IsEmpty());
}

// ---- Record errors -------------------------------------------------------

struct RecordErrorCase {
    // label names the test instance and is the only thing PrintTo shows.
    const char* label;
    std::string text;
    std::string error;
};
void PrintTo(const RecordErrorCase& c, std::ostream* os) { *os << c.label; }

class RecordErrors : public testing::TestWithParam<RecordErrorCase> {};

// Each line is checked in this order: starts with ':'; at least 11 characters; eight hex header
// digits for count, address and type; room for count data bytes plus a checksum; hex data digits;
// hex checksum digits; all bytes summing to 0 modulo 256. For example, ":0100000001FF" sums
// 0x01+0x01+0xFF to 0x101, low byte 1, so it mismatches. A count of 0xFF needs 1+8+510+2 = 521
// characters but gets 517, so "truncated" is reported before any digit is looked at.
TEST_P(RecordErrors, EndTheLoadWithTheLineAndReason) {
    FXCoreProgram p = freshProgram();
    p.words = {1, 2, 3};
    // The pre-filled words and the odd mreg value show that a failed load resets to empty words
    // and defaults, instead of keeping stale state or the prefix's MREG word.
    p.presets.mreg[0] = 99;
    // Valid data before the bad line must not survive the failed load.
    const auto r = p.loadFromText(HexTextBuilder().program({7}).data(0, le32({5})).str() + GetParam().text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_TRUE(p.words.empty());
    EXPECT_TRUE(presetsEqual(p.presets, FXCoreProgram::defaultPresets()));
}

// The builder's prefix above takes lines 1 and 2, so the bad line is line 3.
INSTANTIATE_TEST_SUITE_P(
    Loader, RecordErrors,
    testing::Values(
        RecordErrorCase{"NoColon", "00000001FF\n", "Line 3: record does not start with ':'"},
        RecordErrorCase{"NoColonShort", "x\n", "Line 3: record does not start with ':'"},
        RecordErrorCase{"NoColonLong", "#00000001FF00000000000000\n", "Line 3: record does not start with ':'"},
        RecordErrorCase{"NulIsNotBlank", std::string("\0:00000001FF\n", 13), "Line 3: record does not start with ':'"},
        RecordErrorCase{"ColonOnly", ":\n", "Line 3: record too short"},
        RecordErrorCase{"TenCharacters", ":00000001F\n", "Line 3: record too short"},
        RecordErrorCase{"BadCountDigit", ":0G00000100\n", "Line 3: bad record header"},
        RecordErrorCase{"BadAddressDigit", ":000x000100\n", "Line 3: bad record header"},
        RecordErrorCase{"BadTypeDigit", ":000000G100\n", "Line 3: bad record header"},
        RecordErrorCase{"BadTypeSecondDigit", ":0000000G00\n", "Line 3: bad record header"},
        RecordErrorCase{"InnerSpace", ": 0000001FF\n", "Line 3: bad record header"},
        RecordErrorCase{"CountBeyondLine", ":0100000000\n", "Line 3: truncated record"},
        RecordErrorCase{"OneCharacterShort", ":02000000AABB8\n", "Line 3: truncated record"},
        RecordErrorCase{"FullCountTruncated", ":FF000000" + std::string(508, '0') + "\n", "Line 3: truncated record"},
        RecordErrorCase{"BadFirstDataByte", ":01000000G000\n", "Line 3: bad data byte"},
        RecordErrorCase{"BadLaterDataByte", ":0300000001020X00\n", "Line 3: bad data byte"},
        RecordErrorCase{"BadChecksumDigit", ":01000000000G\n", "Line 3: missing checksum"},
        RecordErrorCase{"ChecksumOff", ":00000001FE\n", "Line 3: record checksum mismatch"},
        RecordErrorCase{"DataChecksumOff", ":0100000001FF\n", "Line 3: record checksum mismatch"},
        RecordErrorCase{"AfterBlankLines", "\n  \n\t\n:00000001FE\n", "Line 6: record checksum mismatch"},
        RecordErrorCase{"OnlyFirstErrorCounts", "junk\n:00000001FE\n", "Line 3: record does not start with ':'"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProgramLoad, RecordErrorBeforeAnyDataHasLineOne) {
    FXCoreProgram p = freshProgram();
    // Text without any line end is a single line, numbered 1.
    EXPECT_EQ(p.loadFromText("garbage").error, "Line 1: record does not start with ':'");
}

// ---- Record syntax that is accepted ---------------------------------------

struct AcceptedCase {
    const char* label;
    // The end line is appended with no line end after it, which is also accepted.
    std::string eofLine;
};
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.label; }

class AcceptedRecords : public testing::TestWithParam<AcceptedCase> {};

// Blanks (space, tab, vertical tab, form feed) are trimmed on both sides, hex digits may be lower
// case, characters after the checksum are ignored, and an end record (type 1) is accepted with any
// address and data.
TEST_P(AcceptedRecords, LoadWithoutWarnings) {
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(HexTextBuilder().program({42}).str() + GetParam().eofLine);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_THAT(p.words, ElementsAre(42u));
}

INSTANTIATE_TEST_SUITE_P(Loader, AcceptedRecords,
                         testing::Values(AcceptedCase{"ExactlyElevenCharacters", ":00000001FF"},
                                         AcceptedCase{"BlanksAround", " \t :00000001FF\t  "},
                                         AcceptedCase{"EveryBlankKind", "\v\f :00000001FF \f\v\t"},
                                         AcceptedCase{"LowerCase", ":00000001ff"},
                                         AcceptedCase{"TrailingCharactersIgnored", ":00000001FFthis is ignored"},
                                         AcceptedCase{"EndRecordWithData", hexRecord(1, 0x1234, {0xAA, 0xBB})}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ProgramLoad, LowerCaseDataDigitsAreAccepted) {
    std::string text = HexTextBuilder().program({0xABCDEF01}).eof().str();
    // Lowers every hex letter in the data and checksum digits as well; the ':' is left as it is.
    for (char& c : text)
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_THAT(p.words, ElementsAre(0xABCDEF01u));
}

// ---- Line ends --------------------------------------------------------------

struct LineEndCase {
    const char* label;
    const char* separator;
    int badLine; // number of the third line in the error text
};
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.label; }

class LineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, SplitRecordsAndNumberLines) {
    const std::string sep = GetParam().separator;
    // One data record holding a single word and its checksum at 6144, so one good line is enough
    // for a program.
    const std::string good = hexRecord(0, 6144, withChecksum(le32({9})));
    FXCoreProgram p = freshProgram();
    auto r = p.loadFromText(good + sep + ":00000001FF" + sep);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_THAT(p.words, ElementsAre(9u));

    r = p.loadFromText(good + sep + sep + "bad" + sep);
    EXPECT_EQ(r.error, "Line " + std::to_string(GetParam().badLine) + ": record does not start with ':'");
}

// A CR LF pair ends one line, so line numbers match what an editor shows.
INSTANTIATE_TEST_SUITE_P(Loader, LineEnds,
                         testing::Values(LineEndCase{"LF", "\n", 3}, LineEndCase{"CR", "\r", 3},
                                         LineEndCase{"CRLF", "\r\n", 3},
                                         // LF, CR LF, CR: the CR LF in the middle is one line end.
                                         LineEndCase{"LFCR", "\n\r", 4}, LineEndCase{"CRCRLF", "\r\r\n", 5}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ProgramLoad, MixedLineEndsNumberEachLineOnce) {
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(":00000001FE\r\n");
    EXPECT_EQ(r.error, "Line 1: record checksum mismatch");
    EXPECT_EQ(p.loadFromText("\r\n\n\r\nx").error, "Line 4: record does not start with ':'");
}

TEST(ProgramLoad, LastLineNeedsNoLineEnd) {
    FXCoreProgram p = freshProgram();
    // The end record is the final line and has no line end after it.
    const std::string text = hexRecord(0, 6144, withChecksum(le32({3}))) + "\n:00000001FF";
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
}

// ---- End of file --------------------------------------------------------------

TEST(ProgramLoad, LinesAfterTheEndRecordAreNeverRead) {
    FXCoreProgram p = freshProgram();
    // Nothing after the end record is read: not the lines that would fail, not the MREG data and
    // not the extra program words. So the words stay {1} and mreg[0] stays 0.
    const std::string text = HexTextBuilder()
                                 .program({1})
                                 .eof()
                                 .line("garbage that would be an error")
                                 .line(":00000001FE")
                                 .data(0, withChecksum(le32({77})))
                                 .program({2, 3})
                                 .str();
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_THAT(p.words, ElementsAre(1u));
    EXPECT_EQ(p.presets.mreg[0], 0);
}

TEST(ProgramLoad, EndRecordBeforeProgramLeavesNoProgram) {
    FXCoreProgram p = freshProgram();
    // The end record comes first, so the program record after it is never read.
    const auto r = p.loadFromText(HexTextBuilder().eof().program({1}).str());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kNoProgram);
    EXPECT_THAT(r.warnings, IsEmpty());
}

TEST(ProgramLoad, MissingEndRecordOnlyWarns) {
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(HexTextBuilder().program({5, 6}).str());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.error, "");
    EXPECT_THAT(r.warnings, ElementsAre(kNoEof));
    EXPECT_THAT(p.words, ElementsAre(5u, 6u));
}

// ---- Addresses ------------------------------------------------------------------

TEST(ProgramAddresses, BytesPastTheImageAreDroppedSilently) {
    // PRG holds word 0 and a checksum at 10240..10241 written by a record that
    // runs four bytes past the image.
    Bytes tail = {0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}; // checksum 0 at 10240, then beyond
    // The image ends at byte 10241, which is 6144 plus 1024 words and 2 checksum bytes. The tail
    // record writes checksum 0 at 10240..10241 and four bytes past the end, which are dropped. The
    // highest kept byte gives 1024 words. Words never written read 0, so the checksum 0 matches.
    const std::string text = HexTextBuilder().data(6144, le32({0})).data(10240, tail).eof().str();
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_EQ(p.words.size(), 1024u);
}

TEST(ProgramAddresses, FullImageGivesAThousandTwentyFourWords) {
    std::vector<uint32_t> words(1024);
    // The multiplier is odd, so the 1024 products are distinct modulo 2^32 and a word loaded at
    // the wrong place would not match.
    for (uint32_t i = 0; i < 1024; ++i) words[i] = i * 2654435761u;
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(HexTextBuilder().program(words).eof().str());
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_EQ(p.words, words);
}

struct ExtendedAddressCase {
    const char* label;
    std::vector<std::string> prefix; // records before the data record
    uint16_t dataAddress;
    // When false, the load must fail for lack of a program section.
    bool loadsWord; // the word lands at 6144 and is the program
};
void PrintTo(const ExtendedAddressCase& c, std::ostream* os) { *os << c.label; }

class ExtendedAddresses : public testing::TestWithParam<ExtendedAddressCase> {};

// The prefix records change the base address that the single word and its checksum are written
// against.
TEST_P(ExtendedAddresses, ShiftTheFollowingDataRecords) {
    HexTextBuilder b;
    for (const auto& line : GetParam().prefix) b.line(line);
    b.data(GetParam().dataAddress, withChecksum(le32({0x01020304})));
    const std::string text = b.eof().str();
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    if (GetParam().loadsWord) {
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_THAT(r.warnings, IsEmpty());
        EXPECT_THAT(p.words, ElementsAre(0x01020304u));
    } else {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, kNoProgram);
    }
}

// A type 4 record with exactly two bytes sets the upper 16 address bits: {0x00, 0x01} moves 6144
// to 71680, outside the image. A type 2 record with two bytes adds the segment shifted left by 4.
// Records of either type with any other byte count are ignored. The base stays in force until the
// next type 2 or 4 record, and data, type 3, type 5 and other record types leave it unchanged.
INSTANTIATE_TEST_SUITE_P(
    Loader, ExtendedAddresses,
    testing::Values(
        ExtendedAddressCase{"None", {}, 6144, true},
        // Segment 0x0180 is 0x0180 << 4 = 6144.
        ExtendedAddressCase{"Segment", {hexRecord(2, 0, {0x01, 0x80})}, 0, true},
        ExtendedAddressCase{"LinearMovesOutOfImage", {hexRecord(4, 0, {0x00, 0x01})}, 6144, false},
        ExtendedAddressCase{
            "LinearResetToZero", {hexRecord(4, 0, {0x00, 0x01}), hexRecord(4, 0, {0x00, 0x00})}, 6144, true},
        ExtendedAddressCase{"LinearWithOneByteIgnored", {hexRecord(4, 0, {0x01})}, 6144, true},
        ExtendedAddressCase{"LinearWithThreeBytesIgnored", {hexRecord(4, 0, {0x00, 0x01, 0x00})}, 6144, true},
        ExtendedAddressCase{"SegmentWithOneByteIgnored", {hexRecord(2, 0, {0x01})}, 6144, true},
        ExtendedAddressCase{
            "LaterLinearReplacesSegment", {hexRecord(2, 0, {0x01, 0x80}), hexRecord(4, 0, {0, 0})}, 6144, true},
        ExtendedAddressCase{"StaysInForce",
                            {hexRecord(4, 0, {0x00, 0x01}), hexRecord(0, 0, {1, 2, 3}), hexRecord(5, 0, {0, 0, 0, 0})},
                            6144,
                            false},
        ExtendedAddressCase{
            "OtherTypesIgnored",
            {hexRecord(3, 0, {0x12, 0x34, 0, 0}), hexRecord(5, 0, {0, 0, 0x18, 0}), hexRecord(9, 0x1234, {})},
            6144,
            true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProgramAddresses, AddressesWrapAroundTheTopOfTheAddressSpace) {
    // Extended linear 0xFFFF0000 plus 0xFFFF is the last address; the next
    // byte wraps to address 0 and lands in MREG byte 0.
    const std::string text = HexTextBuilder()
                                 .record(4, 0, {0xFF, 0xFF})
                                 .record(0, 0xFFFF, {0xAA, 0x07, 0x00, 0x00, 0x00, 0x07, 0x00})
                                 .record(4, 0, {0x00, 0x00})
                                 .program({1})
                                 .eof()
                                 .str();
    // Base 0xFFFF0000 plus address 0xFFFF puts 0xAA on the top address, which is dropped. The next
    // six bytes wrap to 0..5: mreg[0] = 7 and the checksum 7. Extent 6 gives (6-2)/4 = 1 register,
    // whose byte sum is 7.
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_EQ(p.presets.mreg[0], 7); // checksum 7 at bytes 4..5 matches
}

// ---- Sections -----------------------------------------------------------------

TEST(ProgramSections, MregAndCregFillRegistersInOrder) {
    Bytes mreg, creg;
    // Values with the top bit set are compared through uint32_t because the registers are signed.
    for (uint32_t k = 0; k < 128; ++k) fxcoretest::appendLE32(mreg, 0x80000000u + k * 0x01010101u);
    for (uint32_t k = 0; k < 16; ++k) fxcoretest::appendLE32(creg, 0xFFFFFFF0u + k);
    const std::string text =
        HexTextBuilder().data(0, withChecksum(mreg)).data(2048, withChecksum(creg)).program({1}).eof().str();
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    for (uint32_t k = 0; k < 128; ++k) EXPECT_EQ(uint32_t(p.presets.mreg[k]), 0x80000000u + k * 0x01010101u);
    // 0xFFFFFFF0 + k read as a signed 32-bit value is k - 16.
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(p.presets.creg[k], int32_t(k) - 16);
}

struct SectionCase {
    const char* label;
    uint32_t address;
    Bytes bytes;
    std::vector<std::string> warnings;
};
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.label; }

class SectionExtents : public testing::TestWithParam<SectionCase> {};

TEST_P(SectionExtents, DecideWhatIsLoadedAndChecked) {
    // The program record is added only so that the load succeeds; the section's warnings are what
    // is checked.
    const std::string text = HexTextBuilder().data(GetParam().address, GetParam().bytes).program({1}).eof().str();
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_THAT(r.warnings, ElementsAreArray(GetParam().warnings));
}

const char* const kMregSum = "MREG section checksum mismatch";
const char* const kCregSum = "CREG section checksum mismatch";
const char* const kSfrSum = "SFR section checksum mismatch";
// The SFR block is a fixed 48 bytes. With fewer than 48, all SFR presets keep their defaults and
// this warning is given. With 48 or 49 bytes the block is loaded unchecked, and from 50 bytes on
// the checksum at 4144..4145 is compared with the sum of all 48 bytes.
const char* const kSfrShort = "SFR section is shorter than the fixed 48 bytes; using defaults";

// A section's extent is its highest written byte plus one, minus its start. It holds (extent - 2)
// / 4 registers, at most 128 for MREG and 16 for CREG, and the checksum follows the last register.
// Extent 5 gives 0 registers, and checksum bytes 0..1 of 0 match the empty sum while the 9s are
// ignored. A byte at 513 or at 600 gives all 128 registers with the checksum at 512. A byte at
// 4095 caps CREG at 16, with the checksum at 2112. CREG alone warns when fewer than 16 registers
// are present.
INSTANTIATE_TEST_SUITE_P(
    Loader, SectionExtents,
    testing::Values(
        SectionCase{"MregExtentOneIsIgnored", 0, {0x55}, {}},
        SectionCase{"MregExtentTwoComparesWithZero", 0, {0x00, 0x00}, {}},
        SectionCase{"MregExtentTwoNonZero", 0, {0x01, 0x00}, {kMregSum}},
        SectionCase{"MregExtentFiveNoRegister", 0, {0x00, 0x00, 0x09, 0x09, 0x09}, {}},
        SectionCase{"MregOneRegister", 0, withChecksum(le32({0x01020304})), {}},
        SectionCase{"MregOneRegisterBadSum", 0, withChecksum(le32({0x01020304}), 1), {kMregSum}},
        SectionCase{"MregHighestByteDecides", 513, {0x00}, {}},
        SectionCase{"MregHighestByteChecksumOff", 513, {0x01}, {kMregSum}},
        SectionCase{"MregBytesAfterChecksumIgnored", 600, {0x77}, {}},
        SectionCase{"CregExtentOne", 2048, {0x05}, {"CREG section holds 0 registers, expected 16"}},
        SectionCase{"CregExtentTwo", 2048, {0x00, 0x00}, {"CREG section holds 0 registers, expected 16"}},
        SectionCase{
            "CregExtentTwoBadSum", 2048, {0x01, 0x00}, {"CREG section holds 0 registers, expected 16", kCregSum}},
        SectionCase{"CregFull", 2048, withChecksum(le32({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})), {}},
        SectionCase{"CregFullBadSum", 2048, withChecksum(Bytes(64, 1), -1), {kCregSum}},
        SectionCase{"CregMoreThanSixteen", 4095, {0x33}, {}}, // checksum at 2112 is 0, data all 0
        SectionCase{"SfrExtentOne", 4096, {0x01}, {kSfrShort}},
        SectionCase{"SfrExtent47", 4096 + 46, {0x01}, {kSfrShort}}, SectionCase{"SfrExtent48", 4096 + 47, {0x01}, {}},
        SectionCase{"SfrExtent49", 4096 + 48, {0x01}, {}},
        SectionCase{"SfrExtent50Checked", 4096 + 47, {0x01, 0x00, 0x00}, {kSfrSum}},
        SectionCase{"SfrExtent50Good", 4096 + 47, {0x01, 0x01, 0x00}, {}},
        SectionCase{"SfrBytesAfterChecksumIgnored", 4096 + 47, {0x01, 0x01, 0x00, 0xFF}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProgramSections, HighestWrittenByteMakesMregFull) {
    // One byte at 513 gives extent 514: all 128 registers, checksum at 512.
    const std::string text =
        HexTextBuilder().data(8, le32({0x11223344})).data(512, {0xAA, 0x00}).program({1}).eof().str();
    // Bytes never written read as zero, so mreg[127] is 0 and only the one written word counts
    // toward the checksum.
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_THAT(r.warnings, IsEmpty()); // 0x44+0x33+0x22+0x11 = 0xAA
    EXPECT_EQ(p.presets.mreg[2], 0x11223344);
    EXPECT_EQ(p.presets.mreg[127], 0);
}

TEST(ProgramSections, ShortCregLoadsWhatItHoldsAndChecksAfterIt) {
    // 8 registers and checksum: extent 34, checksum at 2080..2081.
    const Bytes regs = le32({10, 11, 12, 13, 14, 15, 16, 17});
    FXCoreProgram p = freshProgram();
    auto r = p.loadFromText(HexTextBuilder().data(2048, withChecksum(regs)).program({1}).eof().str());
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, ElementsAre("CREG section holds 8 registers, expected 16"));
    // Registers past the short section keep their default 0.
    EXPECT_THAT(p.presets.creg, ElementsAre(10, 11, 12, 13, 14, 15, 16, 17, 0, 0, 0, 0, 0, 0, 0, 0));

    r = p.loadFromText(HexTextBuilder().data(2048, withChecksum(regs, 1)).program({1}).eof().str());
    EXPECT_THAT(r.warnings, ElementsAre("CREG section holds 8 registers, expected 16", kCregSum));
    EXPECT_EQ(p.presets.creg[7], 17); // used as loaded despite the mismatch
}

// The extra eight bytes raise the extent, but the register count is capped at 16, so the checksum
// is taken at 2112..2113 and not after the extras.
TEST(ProgramSections, ExtraCregRegistersAreIgnoredAndChecksumFollowsTheSixteenth) {
    Bytes creg = withChecksum(le32({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    const Bytes extra = le32({0x55555555, 0x66666666});
    creg.insert(creg.end(), extra.begin(), extra.end());
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(HexTextBuilder().data(2048, creg).program({1}).eof().str());
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_EQ(p.presets.creg[15], 16);
}

TEST(ProgramSections, SfrBlockFieldsReachTheirPresets) {
    Bytes b;
    // Shifts 1..6 in the six 5-bit fields, with bits 30-31 set (ignored).
    uint32_t shifts = 0xC0000000u;
    // The fields hold 1 to 6 at bits 0, 5, 10, 15, 20 and 25, and they map to sfr[10] through
    // sfr[15].
    for (uint32_t k = 0; k < 6; ++k) shifts |= (k + 1) << (5 * k);
    fxcoretest::appendLE32(b, shifts);
    // Bytes 4..35 are eight 32-bit words that map to sfr[28] through sfr[33], then sfr[44] and
    // sfr[45].
    for (uint32_t v : {0x80000000u, 2u, 3u, 4u, 0xFFFFFFFFu, 6u, 7u, 8u}) fxcoretest::appendLE32(b, v);
    // Bytes 36..45 are five unsigned 16-bit values: tap long press, tap debounce, switch debounce
    // and the two extra timings, in that order.
    for (uint32_t v : {0xFFFFu, 1u, 2u, 3u, 0x8000u}) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    b.push_back(0xFE); // USER0 off, USER1 on, bits 2-7 ignored
    b.push_back(0xAB); // reserved
    ASSERT_EQ(b.size(), 48u);

    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(HexTextBuilder().data(4096, withChecksum(b)).program({1}).eof().str());
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty()); // checksum covers all 48 bytes
    auto expected = FXCoreProgram::defaultPresets();
    for (int k = 0; k < 6; ++k) expected.sfr[10 + k] = k + 1;
    // 0x80000000 and 0xFFFFFFFF are taken as the same bits in a signed register, giving INT32_MIN
    // and -1.
    expected.sfr[28] = int32_t(0x80000000u);
    expected.sfr[29] = 2;
    expected.sfr[30] = 3;
    expected.sfr[31] = 4;
    expected.sfr[32] = -1;
    expected.sfr[33] = 6;
    expected.sfr[44] = 7;
    expected.sfr[45] = 8;
    expected.tapLongPress = 65535; // widened without sign
    expected.tapDebounce = 1;
    expected.switchDebounce = 2;
    expected.extraTiming0 = 3;
    expected.extraTiming1 = 32768;
    expected.userInit[0] = 0;
    expected.userInit[1] = 1;
    EXPECT_THAT(p.presets.sfr, ElementsAreArray(expected.sfr));
    EXPECT_TRUE(presetsEqual(p.presets, expected));
}

TEST(ProgramSections, ShortSfrKeepsEveryDefault) {
    FXCoreProgram p = freshProgram();
    // 47 bytes is one short of the fixed block, so even the 0xFF data changes no preset.
    const auto r = p.loadFromText(HexTextBuilder().data(4096, Bytes(47, 0xFF)).program({1}).eof().str());
    EXPECT_THAT(r.warnings, ElementsAre(kSfrShort));
    EXPECT_TRUE(presetsEqual(p.presets, FXCoreProgram::defaultPresets()));
}

struct PrgCase {
    const char* label;
    uint32_t extent; // bytes written from 6144 (zeros), highest one decides
    bool ok;
    size_t words;
    std::string error;
};
void PrintTo(const PrgCase& c, std::ostream* os) { *os << c.label; }

class PrgExtents : public testing::TestWithParam<PrgCase> {};

TEST_P(PrgExtents, DecideTheWordCount) {
    HexTextBuilder b;
    // A single zero byte at 6144 + extent - 1 sets the extent, and every byte below it reads zero,
    // so the checksum 0 always matches.
    if (GetParam().extent > 0) b.data(6144 + GetParam().extent - 1, {0x00});
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(b.eof().str());
    EXPECT_EQ(r.ok, GetParam().ok);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_EQ(p.words.size(), GetParam().words);
}

// Words = (extent - 2) / 4: extents 1 to 5 give 0 words, which is an error, 6 and 9 give 1, 10
// gives 2, and 4098 gives 1024. Extent 0 means no program section at all.
INSTANTIATE_TEST_SUITE_P(Loader, PrgExtents,
                         testing::Values(PrgCase{"Absent", 0, false, 0, kNoProgram},
                                         PrgCase{"One", 1, false, 0, "Program section is empty"},
                                         PrgCase{"Five", 5, false, 0, "Program section is empty"},
                                         PrgCase{"Six", 6, true, 1, ""}, PrgCase{"Nine", 9, true, 1, ""},
                                         PrgCase{"Ten", 10, true, 2, ""}, PrgCase{"WholeImage", 4098, true, 1024, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ProgramSections, PrgChecksumMismatchWarnsButLoads) {
    FXCoreProgram p = freshProgram();
    // The checksum is made deliberately wrong, and the loader still keeps both words.
    const auto r = p.loadFromText(HexTextBuilder().data(6144, withChecksum(le32({1, 2}), 0x100)).eof().str());
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, ElementsAre("PRG section checksum mismatch"));
    EXPECT_THAT(p.words, ElementsAre(1u, 2u));
}

TEST(ProgramSections, ChecksumIsASixteenBitSumOfUnsignedBytes) {
    // 300 bytes of 0xFF sum to 76500, which is 10964 modulo 65536.
    Bytes words(300, 0xFF);
    const Bytes good = withChecksum(words);
    ASSERT_EQ(good[300] | good[301] << 8, 76500 % 65536);
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(HexTextBuilder().data(6144, good).eof().str());
    EXPECT_THAT(r.warnings, IsEmpty());
    // 302 bytes give (302 - 2) / 4 = 75 words.
    EXPECT_EQ(p.words.size(), 75u);
}

// ---- Warning order and failed loads -----------------------------------------

TEST(ProgramWarnings, ComeInSectionOrder) {
    // The PRG checksum at 6152..6153 is overwritten by the 0xFF bytes. Warnings still come as end
    // record first, then MREG, CREG count, CREG sum, SFR and PRG, whatever order the records
    // appear in.
    const std::string text = HexTextBuilder()
                                 .program({1, 2}) // sections written out of order on purpose
                                 .data(6144 + 8, {0xFF, 0xFF})
                                 .data(4096, withChecksum(Bytes(48, 2), 5))
                                 .data(2048, withChecksum(le32({1, 2, 3}), 1))
                                 .data(0, withChecksum(Bytes(512, 1), 1))
                                 .str(); // and no end record
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, ElementsAre(kNoEof, kMregSum, "CREG section holds 3 registers, expected 16", kCregSum,
                                        kSfrSum, "PRG section checksum mismatch"));
}

TEST(ProgramWarnings, ShortSfrTakesTheSfrPlace) {
    // Ten SFR bytes are too few, so the short-block warning stands where the SFR checksum warning
    // would be.
    const std::string text = HexTextBuilder()
                                 .data(2048, withChecksum(le32({1})))
                                 .data(4096, Bytes(10, 1))
                                 .data(6144, withChecksum(le32({1}), 1))
                                 .eof()
                                 .str();
    FXCoreProgram p = freshProgram();
    const auto r = p.loadFromText(text);
    EXPECT_THAT(r.warnings,
                ElementsAre("CREG section holds 1 registers, expected 16", kSfrShort, "PRG section checksum mismatch"));
}

// Three program bytes give (3 - 2) / 4 = 0 words. Unlike record errors, this error comes after the
// sections are read, so their presets and warnings survive while the words are cleared.
TEST(ProgramWarnings, ProgramErrorKeepsEarlierWarningsAndPresets) {
    Bytes sfr(48, 0);
    sfr[36] = 0x10; // long press 16
    const std::string text = HexTextBuilder()
                                 .data(0, withChecksum(le32({0x1234}), 1))
                                 .data(2048, withChecksum(le32({7})))
                                 .data(4096, withChecksum(sfr))
                                 .data(6144, {0x01, 0x02, 0x03})
                                 .str();
    FXCoreProgram p = freshProgram();
    p.words = {9, 9, 9};
    const auto r = p.loadFromText(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Program section is empty");
    EXPECT_THAT(r.warnings, ElementsAre(kNoEof, kMregSum, "CREG section holds 1 registers, expected 16"));
    EXPECT_TRUE(p.words.empty());
    EXPECT_EQ(p.presets.mreg[0], 0x1234);
    EXPECT_EQ(p.presets.creg[0], 7);
    EXPECT_EQ(p.presets.tapLongPress, 16);
    EXPECT_EQ(p.presets.sfr[10], 0); // the block was taken whole
}

// Each load first resets the words and presets: the second load drops mreg[0] = 5. The third load
// fails, and even the creg value set by hand afterwards goes back to its default.
TEST(ProgramLoad, ANewLoadReplacesEverythingOfTheLastOne) {
    FXCoreProgram p = freshProgram();
    ASSERT_TRUE(p.loadFromText(HexTextBuilder().data(0, withChecksum(le32({5}))).program({1, 2, 3}).eof().str()).ok);
    ASSERT_EQ(p.presets.mreg[0], 5);

    auto r = p.loadFromText(oneWordProgram(8));
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(p.words, ElementsAre(8u));
    EXPECT_EQ(p.presets.mreg[0], 0);

    p.presets.creg[3] = 44;
    r = p.loadFromText(":00000001FF");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(p.words.empty());
    EXPECT_TRUE(presetsEqual(p.presets, FXCoreProgram::defaultPresets()));
}
