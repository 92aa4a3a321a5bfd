/*
 * Tests the Intel-HEX writer by reading its text back in two ways. parseRecords and sectionsOf
 * take the text apart here, checking each line's form and record checksum and joining contiguous
 * data records into sections. FXCoreProgram::loadFromText reads the same text as the program
 * loader does. The layout cases pin four sections at 0, 2048, 4096 and 6144, each ending in a
 * 16-bit little-endian byte sum, written in records of at most 64 bytes and followed by the end
 * record. The round-trip cases write random or edge-case programs and require the words and
 * presets to load back as the image stores them.
 */
#include "FXCoreProgram.h"
#include "IntelHexWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using fxcore::FXCoreCore;
using fxcore::FXCoreProgram;
using fxcore::writeIntelHex;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// One parsed record line: data holds exactly `count` bytes, and parseRecords checks `count`
// against the line length.
struct Record {
    unsigned count;
    unsigned address;
    unsigned type;
    std::vector<uint8_t> data;
};

// Reads `digits` hex characters starting at `at` as one value; for example, hexAt(":40000000", 1,
// 2) is 0x40 = 64.
unsigned hexAt(const std::string& s, size_t at, size_t digits) {
    return unsigned(std::stoul(s.substr(at, digits), nullptr, 16));
}

// Splits a writer text into records, checking each line's form on the way:
// LF after every line, upper-case hex, count matching the line length and a
// correct record checksum.
std::vector<Record> parseRecords(const std::string& text) {
    std::vector<Record> records;
    EXPECT_FALSE(text.empty());
    // The loop below takes each line up to its LF, so every line, the last included, must end in
    // LF, and the text must hold no CR.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        EXPECT_EQ(line[0], ':');
        EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << line;
        Record r;
        r.count = hexAt(line, 1, 2);
        r.address = hexAt(line, 3, 4);
        r.type = hexAt(line, 7, 2);
        // A line is ':' plus 2, 4 and 2 digits of count, address and type, 2 digits per data byte
        // and 2 of checksum, so 11 + 2 × count characters; a 64-byte record has 139.
        EXPECT_EQ(line.size(), 11 + 2 * r.count) << line;
        unsigned sum = 0;
        // Sums every byte pair after ':', the checksum included. The checksum is the two's
        // complement of the rest, so the total is a multiple of 256: a count of 0x40 with 64 zero
        // bytes needs the checksum 0xC0.
        for (size_t i = 1; i + 1 < line.size(); i += 2) sum += hexAt(line, i, 2);
        EXPECT_EQ(sum % 256, 0u) << line;
        for (unsigned i = 0; i < r.count; ++i) r.data.push_back(uint8_t(hexAt(line, 9 + 2 * i, 2)));
        records.push_back(r);
    }
    return records;
}

struct Section {
    unsigned base = 0;
    std::vector<uint8_t> bytes; // data and checksum, as written
    std::vector<unsigned> recordSizes;
};

// Groups consecutive data records into sections and checks that each record
// continues where the one before ended.
std::vector<Section> sectionsOf(const std::vector<Record>& records) {
    std::vector<Section> sections;
    for (const Record& r : records) {
        // Only data records (type 0) carry section bytes; the end record is passed over.
        if (r.type != 0) continue;
        // A record that does not start exactly where the current section ends opens a new section.
        // Records at 0, 64, …, 512 join one section, and one at 2048 starts the next.
        if (sections.empty() || sections.back().base + sections.back().bytes.size() != r.address)
            sections.push_back(Section{r.address, {}, {}});
        sections.back().bytes.insert(sections.back().bytes.end(), r.data.begin(), r.data.end());
        sections.back().recordSizes.push_back(r.count);
    }
    return sections;
}

// The last two bytes of a section, low byte first, as the writer appends them after the data; the
// section must hold at least these two bytes.
unsigned storedChecksum(const Section& s) {
    const size_t n = s.bytes.size();
    return s.bytes[n - 2] | s.bytes[n - 1] << 8;
}
// Sums every byte except the trailing two, wrapped to 16 bits like the stored checksum.
unsigned byteSumOfData(const Section& s) {
    unsigned sum = 0;
    for (size_t i = 0; i + 2 < s.bytes.size(); ++i) sum += s.bytes[i];
    return sum % 65536;
}

// Builds the default presets plus `wordCount` words from a Mersenne Twister seeded with `seed`, so
// equal arguments always give the same program.
FXCoreProgram programOf(size_t wordCount, uint32_t seed = 1) {
    FXCoreProgram p{};
    p.presets = FXCoreProgram::defaultPresets();
    std::mt19937 rng(seed);
    for (size_t i = 0; i < wordCount; ++i) p.words.push_back(rng());
    return p;
}

// Compares the whole preset structure byte by byte, so arrays and scalar fields must all match.
bool presetsEqual(const FXCoreCore::Presets& a, const FXCoreCore::Presets& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// ---- Layout ------------------------------------------------------------------

struct LayoutCase {
    size_t words;
    std::vector<unsigned> prgRecords;
};
// Lets gtest show a case by its word count in failure messages.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.words << " words"; }

class WriterLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(WriterLayout, SectionsInSixtyFourByteRecordsThenTheEndRecord) {
    const std::string text = writeIntelHex(programOf(GetParam().words));
    const auto records = parseRecords(text);
    ASSERT_FALSE(records.empty());
    // The last 12 characters are the end record with its LF.
    EXPECT_EQ(text.substr(text.size() - 12), ":00000001FF\n");
    for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_EQ(records[i].type, 0u) << "record " << i;

    const auto sections = sectionsOf(records);
    ASSERT_EQ(sections.size(), 4u);
    // The MREG section is 514 bytes, 512 of data plus the 2-byte checksum: eight full 64-byte
    // records and a 2-byte rest. CREG below is 64 + 2 bytes, and SFR is 48 + 2 bytes in a single
    // record.
    const std::vector<unsigned> mreg = {64, 64, 64, 64, 64, 64, 64, 64, 2};
    EXPECT_EQ(sections[0].base, 0u);
    EXPECT_THAT(sections[0].recordSizes, ElementsAreArray(mreg));
    EXPECT_EQ(sections[1].base, 2048u);
    EXPECT_THAT(sections[1].recordSizes, testing::ElementsAre(64u, 2u));
    EXPECT_EQ(sections[2].base, 4096u);
    EXPECT_THAT(sections[2].recordSizes, testing::ElementsAre(50u));
    EXPECT_EQ(sections[3].base, 6144u);
    EXPECT_THAT(sections[3].recordSizes, ElementsAreArray(GetParam().prgRecords));
    for (const Section& s : sections) EXPECT_EQ(storedChecksum(s), byteSumOfData(s)) << "section at " << s.base;
}

// The PRG section holds 4 bytes per word plus 2, so 328 words give 1314 = 20 × 64 + 34, that is
// prgRecordSizes(20, 34).
std::vector<unsigned> prgRecordSizes(size_t full, unsigned rest) {
    std::vector<unsigned> v(full, 64);
    v.push_back(rest);
    return v;
}

// Cases are named Words<count>. With 0 words the writer still emits a PRG section, holding only
// its 2-byte checksum.
INSTANTIATE_TEST_SUITE_P(Writer, WriterLayout,
                         testing::Values(LayoutCase{1, {6}}, LayoutCase{15, {62}}, LayoutCase{16, {64, 2}},
                                         LayoutCase{304, prgRecordSizes(19, 2)},
                                         LayoutCase{328, prgRecordSizes(20, 34)},
                                         LayoutCase{332, prgRecordSizes(20, 50)},
                                         LayoutCase{1024, prgRecordSizes(64, 2)},
                                         LayoutCase{1500, prgRecordSizes(64, 2)}, // cut to the 1024 the image holds
                                         LayoutCase{0, {2}}),
                         [](const auto& info) { return "Words" + std::to_string(info.param.words); });

// For 332 words: a 64-byte record takes 140 characters with its LF, a 2-byte one 16, a 50-byte one
// 112 and the end record 12. That gives 8×140+16 + 140+16 + 112 + 20×140+112 + 12 = 4328
// characters on 9+2+1+21+1 = 34 lines.
TEST(WriterLayout, TextSizesOfTheBuiltInProgramLengths) {
    struct {
        size_t words, lines, characters;
    } const cases[] = {{332, 34, 4328}, {328, 34, 4296}, {304, 33, 4092}};
    for (const auto& c : cases) {
        const std::string text = writeIntelHex(programOf(c.words));
        EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), c.lines) << c.words;
        EXPECT_EQ(text.size(), c.characters) << c.words;
    }
}

TEST(WriterLayout, FirstLinesOfADefaultProgram) {
    const std::string text = writeIntelHex(programOf(0));
    // The first MREG record is 64 zero bytes at address 0, 140 characters with its LF; its
    // checksum 0xC0 is −0x40 modulo 256.
    EXPECT_EQ(text.substr(0, 140), ":40000000" + std::string(128, '0') + "C0\n");
    // The SFR record: shifts 10 x 6, LFO and ramp rates 0, tap maximum 32767,
    // tap period 0, the five timing values, no user output on; sum 1732.
    const std::string sfr = ":32100000"
                            "4A29A514"
                            "00000000000000000000000000000000"
                            "0000000000000000"
                            "FF7F000000000000"
                            "A08CE001E0016009C003"
                            "0000"
                            "C406"
                            "30\n";
    // The search starts after a LF, so the match must begin at the start of a record line.
    EXPECT_NE(text.find("\n" + sfr), std::string::npos) << text;
}

// The section checksums of the three built-in images follow from their
// presets alone; they pin the byte layout of every section.
struct BuiltInPresetsCase {
    const char* label;
    uint32_t r0, r1, mreg25, lfo0;
    int32_t ramp1;
    unsigned mregSum, cregSum, sfrSum;
};
void PrintTo(const BuiltInPresetsCase& c, std::ostream* os) { *os << c.label; }

class WriterChecksums : public testing::TestWithParam<BuiltInPresetsCase> {};

TEST_P(WriterChecksums, MatchTheBuiltInImages) {
    const auto& c = GetParam();
    FXCoreProgram p = programOf(10);
    // The MREG and SFR values set below are the same in every case; only the fields taken from the
    // case differ between images.
    p.presets.creg[0] = int32_t(c.r0);
    p.presets.creg[1] = int32_t(c.r1);
    p.presets.mreg[25] = int32_t(c.mreg25);
    p.presets.mreg[98] = 255;
    p.presets.mreg[99] = 0x7DD3458B;
    p.presets.mreg[109] = 0x0000F000;
    p.presets.mreg[124] = 0x7FFFFFFF;
    p.presets.mreg[126] = 1;
    p.presets.mreg[127] = 1;
    p.presets.sfr[28] = int32_t(c.lfo0);
    p.presets.sfr[29] = 889192;
    p.presets.sfr[33] = c.ramp1;
    // Only the three preset sections' sums are compared; the ten random words change the PRG
    // section alone.
    const auto sections = sectionsOf(parseRecords(writeIntelHex(p)));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(storedChecksum(sections[0]), c.mregSum);
    EXPECT_EQ(storedChecksum(sections[1]), c.cregSum);
    EXPECT_EQ(storedChecksum(sections[2]), c.sfrSum);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, WriterChecksums,
    testing::Values(BuiltInPresetsCase{"Shimmer", 0xC0000001, 0xB3400001, 0, 754975, -2097152, 1933, 437, 2648},
                    BuiltInPresetsCase{"Echo", 0xBB000001, 0xB9800001, 0, 754975, 0, 1933, 502, 2169},
                    BuiltInPresetsCase{"Mod", 0xC0000001, 0xB3400001, 0x00100000, 838861, 0, 1949, 437, 2415}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Round trips ---------------------------------------------------------------

// Random presets within what the image holds.
FXCoreCore::Presets randomRepresentablePresets(std::mt19937& rng) {
    // Starts from the defaults, so fields the image does not store keep values that come back
    // unchanged.
    auto p = FXCoreProgram::defaultPresets();
    for (auto& v : p.creg) v = int32_t(rng());
    for (auto& v : p.mreg) v = int32_t(rng());
    // Shifts stay in 0..31, timings in 0..65535 and the user outputs at 0 or 1, the ranges
    // WriterLimits shows the image keeps as they are.
    for (int k = 10; k <= 15; ++k) p.sfr[k] = int32_t(rng() % 32);
    for (int k : {28, 29, 30, 31, 32, 33, 44, 45}) p.sfr[k] = int32_t(rng());
    p.userInit[0] = int32_t(rng() % 2);
    p.userInit[1] = int32_t(rng() % 2);
    p.tapLongPress = int32_t(rng() % 65536);
    p.tapDebounce = int32_t(rng() % 65536);
    p.switchDebounce = int32_t(rng() % 65536);
    p.extraTiming0 = int32_t(rng() % 65536);
    p.extraTiming1 = int32_t(rng() % 65536);
    return p;
}

TEST(WriterRoundTrip, RandomProgramsLoadBackUnchanged) {
    // The fixed seed makes the 40 programs the same on every run.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 40; ++round) {
        FXCoreProgram original{};
        // Round 0 writes 1 word and round 1 writes 1024, the most the image holds; every other
        // round writes 1 + rng() % 1024 words, that is 1 to 1024.
        const size_t count = round == 0 ? 1 : round == 1 ? 1024 : 1 + rng() % 1024;
        for (size_t i = 0; i < count; ++i) original.words.push_back(rng());
        original.presets = randomRepresentablePresets(rng);

        FXCoreProgram loaded{};
        const auto r = loaded.loadFromText(writeIntelHex(original));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_THAT(r.warnings, IsEmpty());
        EXPECT_EQ(loaded.words, original.words) << "round " << round;
        EXPECT_TRUE(presetsEqual(loaded.presets, original.presets)) << "round " << round;
    }
}

TEST(WriterRoundTrip, DefaultPresetsRoundTrip) {
    FXCoreProgram loaded{};
    const auto r = loaded.loadFromText(writeIntelHex(programOf(3)));
    EXPECT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    EXPECT_TRUE(presetsEqual(loaded.presets, FXCoreProgram::defaultPresets()));
}

// What the SFR block cannot hold comes back as the image keeps it.
struct UnrepresentableCase {
    const char* label;
    void (*set)(FXCoreCore::Presets&);
    void (*expect)(FXCoreCore::Presets&); // applied to the defaults
};
void PrintTo(const UnrepresentableCase& c, std::ostream* os) { *os << c.label; }

class WriterLimits : public testing::TestWithParam<UnrepresentableCase> {};

TEST_P(WriterLimits, KeepWhatTheImageHolds) {
    FXCoreProgram original = programOf(2);
    GetParam().set(original.presets);
    FXCoreProgram loaded{};
    const auto r = loaded.loadFromText(writeIntelHex(original));
    ASSERT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    auto expected = FXCoreProgram::defaultPresets();
    GetParam().expect(expected);
    // Comparing the SFR array first names the differing element on failure; the whole-struct
    // comparison then covers every other field.
    EXPECT_THAT(loaded.presets.sfr, ElementsAreArray(expected.sfr));
    EXPECT_TRUE(presetsEqual(loaded.presets, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Writer, WriterLimits,
    testing::Values(
        // The chip reads a smoothing shift modulo 32, so its low five bits keep its effect.
        UnrepresentableCase{"ShiftAboveThirtyOne", [](auto& p) { p.sfr[11] = 42; }, [](auto& p) { p.sfr[11] = 10; }},
        UnrepresentableCase{"NegativeShift", [](auto& p) { p.sfr[15] = -1; }, [](auto& p) { p.sfr[15] = 31; }},
        UnrepresentableCase{"TimingAboveRange", [](auto& p) { p.tapLongPress = 70000; },
                            [](auto& p) { p.tapLongPress = 65535; }},
        UnrepresentableCase{"NegativeTiming", [](auto& p) { p.switchDebounce = -5; },
                            [](auto& p) { p.switchDebounce = 0; }},
        UnrepresentableCase{"ExtraTimingsClamped",
                            [](auto& p) {
                                // 1 << 20 is clamped to 65535 and −1 to 0, while tapDebounce at
                                // exactly 65535 stays as it is.
                                p.extraTiming0 = 1 << 20;
                                p.extraTiming1 = -1;
                                p.tapDebounce = 65535;
                            },
                            [](auto& p) {
                                p.extraTiming0 = 65535;
                                p.extraTiming1 = 0;
                                p.tapDebounce = 65535;
                            }},
        UnrepresentableCase{"UserInitAnyNonZeroIsOn",
                            [](auto& p) {
                                // Any non-zero value, here 5 and −1, loads back as 1.
                                p.userInit[0] = 5;
                                p.userInit[1] = -1;
                            },
                            [](auto& p) {
                                p.userInit[0] = 1;
                                p.userInit[1] = 1;
                            }},
        UnrepresentableCase{"SfrWithoutAFieldIsNotStored",
                            [](auto& p) {
                                // Indices 0, 16, 34 and 48 have no field in the SFR block, so the
                                // loaded presets keep the defaults there.
                                p.sfr[0] = 7;
                                p.sfr[16] = 8;
                                p.sfr[34] = 9;
                                p.sfr[48] = 10;
                            },
                            [](auto&) {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The SFRs a program image can preset are the ones its SFR block keeps:
// the assembler refuses presets of all others by this rule.
TEST(WriterRoundTrip, SfrBlockHoldsExactlyTheSfrsThatSurviveIt) {
    // Each index in turn is set to 17 alone, encoded, and decoded over fresh defaults, so the 17
    // survives only where the block stores that SFR; those are 10..15, 28..33, 44 and 45.
    for (int i = 0; i < FXCoreCore::kSfrCount; ++i) {
        const bool listed = (i >= 10 && i <= 15) || (i >= 28 && i <= 33) || i == 44 || i == 45;
        EXPECT_EQ(FXCoreProgram::sfrBlockHolds(i), listed) << i;
        FXCoreCore::Presets original = FXCoreProgram::defaultPresets();
        original.sfr[i] = 17;
        FXCoreCore::Presets decoded = FXCoreProgram::defaultPresets();
        FXCoreProgram::decodeSfrBlock(FXCoreProgram::encodeSfrBlock(original).data(), decoded);
        EXPECT_EQ(decoded.sfr[i] == 17, listed) << i;
    }
    // Indices outside the SFR array are never reported as held.
    for (int i : {-1, 49, 63}) EXPECT_FALSE(FXCoreProgram::sfrBlockHolds(i)) << i;
}

TEST(WriterRoundTrip, WordsBeyondTheImageAreNotWritten) {
    const FXCoreProgram original = programOf(1500);
    FXCoreProgram loaded{};
    const auto r = loaded.loadFromText(writeIntelHex(original));
    ASSERT_TRUE(r.ok);
    EXPECT_THAT(r.warnings, IsEmpty());
    // Only the first 1024 of the 1500 words come back, and no warning is raised.
    EXPECT_EQ(loaded.words, std::vector<uint32_t>(original.words.begin(), original.words.begin() + 1024));
}

TEST(WriterRoundTrip, ProgramWithoutWordsLoadsAsEmpty) {
    FXCoreProgram loaded{};
    const auto r = loaded.loadFromText(writeIntelHex(programOf(0)));
    // A program with no words still writes a PRG section holding only its checksum; the loader
    // rejects it with this error and no warnings.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Program section is empty");
    EXPECT_THAT(r.warnings, IsEmpty());
}
