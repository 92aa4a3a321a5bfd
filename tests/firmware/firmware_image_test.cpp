// The three embedded program images as the plug-in loads them: clean loads,
// presets and the MREG, CREG and SFR sections byte for byte, the record
// layout, and the instruction words (defined operations only, from the
// firmware's set of 36, forward jumps inside the program, the special-function
// registers each program reads and writes).

#include "EmbeddedPrograms.h"
#include "FXCoreOperations.h"
#include "FXCoreProgram.h"
#include "FXCoreSfrMap.h"
#include "FirmwareTestSupport.h"
#include "HexImage.h"
#include "ImagePresets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fxcore {
namespace {

using fxcoreplug::kEmbeddedPrograms;

// The operations the firmware may use, and no other.
constexpr Op kFirmwareOperations[] = {
    ABS, ADDK, ADDS, ADDSH, SUBS, SHLSK, SARK, MUL,  MULH, NEG, LOG2, EXP2, MOV, LDM,  LDSF, STM,   STSF, LDD,
    STD, LDDX, LDHK, OR,    ORK,  ANDK,  XOR,  XORK, JNN,  JN,  JNZ,  JZ,   JMP, APRD, APWD, XFTAP, SETU, FRTAP,
};
// The list has 36 entries, so this compiles only when each Op takes one byte; sizeof then equals
// the entry count.
static_assert(sizeof(kFirmwareOperations) == 36);

using images::HexImage;
using images::HexRecord;
using images::kImagePresets;
using images::kLfo1Rate;

// The special-function registers each program reads and writes.
const std::set<int> kSfrsRead[3] = {
    {SFR_IN0, SFR_IN1, SFR_SWITCHES, SFR_POT0_SMOOTH, SFR_POT0_SMOOTH + 1, SFR_POT0_SMOOTH + 2, SFR_POT0_SMOOTH + 3,
     SFR_LFO0_SIN + 2, SFR_LFO0_SIN + 3, SFR_SAMPLE_COUNT},
    {SFR_IN0, SFR_IN1, SFR_SWITCHES, SFR_POT0_SMOOTH, SFR_POT0_SMOOTH + 1, SFR_POT0_SMOOTH + 2, SFR_POT0_SMOOTH + 3,
     SFR_LFO0_SIN + 2, SFR_LFO0_SIN + 3, SFR_SAMPLE_COUNT},
    {SFR_IN0, SFR_IN1, SFR_SWITCHES, SFR_POT0_SMOOTH, SFR_POT0_SMOOTH + 1, SFR_POT0_SMOOTH + 2, SFR_POT0_SMOOTH + 3,
     SFR_LFO0_SIN, SFR_LFO0_SIN + 2, SFR_LFO0_SIN + 3, SFR_SAMPLE_COUNT},
};
// Beside the two outputs, SHIMMER also stores to the ramp 1 rate and MOD to the LFO 0 rate, the
// same registers whose power-up values kImagePresets sets apart for those modes.
const std::set<int> kSfrsWritten[3] = {
    {SFR_OUT0, SFR_OUT1, SFR_RAMP1_RATE},
    {SFR_OUT0, SFR_OUT1},
    {SFR_OUT0, SFR_OUT1, SFR_LFO0_RATE},
};

// Copies the hex text of program `mode` (0 to 2) into a string for the loader and the parser.
std::string text(int mode) { return kEmbeddedPrograms[mode].hexText; }

// A section's expected bytes: the data, then the 16-bit sum of its bytes.
std::vector<uint8_t> withChecksum(std::vector<uint8_t> data) {
    // The sum runs in an unsigned, and only its low 16 bits are kept, low byte first: MREG of mode
    // 0 sums to 1933 = 0x078D, appended as 0x8D, 0x07.
    unsigned sum = 0;
    for (uint8_t b : data) sum += b;
    data.push_back(uint8_t(sum));
    data.push_back(uint8_t(sum >> 8));
    return data;
}
// Writes the low `bytes` bytes of value little-endian, so 480 in two bytes becomes 0xE0, 0x01;
// at() throws if the field runs past the vector.
void putLE(std::vector<uint8_t>& v, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) v.at(at + size_t(i)) = uint8_t(value >> (8 * i));
}
// Reads the two trailing checksum bytes back as a little-endian 16-bit value, so the section needs
// at least two bytes.
unsigned checksumOf(const std::vector<uint8_t>& section) {
    return section[section.size() - 2] | unsigned(section.back()) << 8;
}

// 128 registers of 4 bytes give 512 data bytes, 514 with the checksum; registers no preset names
// stay zero.
std::vector<uint8_t> expectedMreg(int mode) {
    std::vector<uint8_t> v(128 * 4, 0);
    putLE(v, 25 * 4, kImagePresets[mode].mreg25, 4);
    for (const images::MregPreset& m : images::kCommonMregPresets) putLE(v, size_t(m.index) * 4, m.value, 4);
    return withChecksum(v);
}

// 16 registers of 4 bytes: R0 and R1 carry the mode's coefficients, the rest are zero, 66 bytes
// with the checksum.
std::vector<uint8_t> expectedCreg(int mode) {
    std::vector<uint8_t> v(16 * 4, 0);
    putLE(v, 0, kImagePresets[mode].r0, 4);
    putLE(v, 4, kImagePresets[mode].r1, 4);
    return withChecksum(v);
}

// 48 data bytes, 50 with the checksum; offsets 12 to 23 and 32 to 35 stay zero.
std::vector<uint8_t> expectedSfr(int mode) {
    std::vector<uint8_t> v(48, 0);
    uint32_t shifts = 0;
    // Six 5-bit fields, pot n at bits 5n to 5n+4, each holding 10 (0b01010), filling the low 30
    // bits.
    for (int pot = 0; pot < 6; ++pot) shifts |= 10u << (5 * pot); // smoothing shift 10
    putLE(v, 0, shifts, 4);
    putLE(v, 4, uint32_t(kImagePresets[mode].lfo0Rate), 4);
    putLE(v, 8, uint32_t(kLfo1Rate), 4);
    putLE(v, 24, uint32_t(kImagePresets[mode].ramp1Rate), 4);
    putLE(v, 28, 32767, 4); // tap maximum interval; the tap period stays 0
    // Offsets 36 to 45 hold the values the load test expects as tapLongPress, tapDebounce,
    // switchDebounce, extraTiming0 and extraTiming1, in that order.
    putLE(v, 36, 36000, 2);
    putLE(v, 38, 480, 2);
    putLE(v, 40, 480, 2);
    putLE(v, 42, 2400, 2);
    putLE(v, 44, 960, 2);
    return withChecksum(v); // user-output levels 0 and 0, byte 47 = 0
}

// The bytes written in [base, base + span): they must be exactly `expected`
// from the base on and nothing above.
void expectSection(const HexImage& image, uint32_t base, const std::vector<uint8_t>& expected, const char* what) {
    // Sections sit 2048 bytes apart, so every byte of the span past the expected data must stay
    // unwritten; this catches a section that runs long. The first failed ASSERT ends the check.
    for (uint32_t a = base; a < base + 2048 && a < image.bytes.size(); ++a) {
        const uint32_t i = a - base;
        if (i < expected.size()) {
            ASSERT_TRUE(image.written[a]) << what << " byte " << i << " not written";
            ASSERT_EQ(image.bytes[a], expected[i]) << what << " byte " << i;
        } else {
            ASSERT_FALSE(image.written[a]) << what << " extends to byte " << i;
        }
    }
}

// The parameter is the mode, 0 (SHIMMER), 1 (ECHO) or 2 (MOD).
class FirmwareImage : public ::testing::TestWithParam<int> {};

TEST_P(FirmwareImage, LoadsCleanlyWithThePresetsOfItsMode) {
    const int mode = GetParam();
    FXCoreProgram program;
    const FXCoreProgram::Result r = program.loadFromText(text(mode));
    ASSERT_TRUE(r.ok) << r.error;
    // The streamed message is evaluated only when the check fails, so front() is reached only with
    // at least one warning.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();

    // The expected presets are built from the program defaults plus the image presets, apart from
    // the loader, so every CREG, MREG and SFR slot is compared.
    const FXCoreCore::Presets expected = images::expectedPresets(mode);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(program.presets.creg[i], expected.creg[i]) << "R" << i;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(program.presets.mreg[i], expected.mreg[i]) << "MREG" << i;
    for (int i = 0; i < FXCoreCore::kSfrCount; ++i) EXPECT_EQ(program.presets.sfr[i], expected.sfr[i]) << "SFR " << i;
    EXPECT_EQ(program.presets.userInit[0], 0);
    EXPECT_EQ(program.presets.userInit[1], 0);
    EXPECT_EQ(program.presets.tapLongPress, 36000);
    EXPECT_EQ(program.presets.tapDebounce, 480);
    EXPECT_EQ(program.presets.switchDebounce, 480);
    EXPECT_EQ(program.presets.extraTiming0, 2400);
    EXPECT_EQ(program.presets.extraTiming1, 960);
}

TEST_P(FirmwareImage, PresetSectionsAreTheExpectedBytesWithTheirChecksums) {
    const int mode = GetParam();
    const HexImage image = images::parseHexImage(text(mode));
    const std::vector<uint8_t> mreg = expectedMreg(mode), creg = expectedCreg(mode), sfr = expectedSfr(mode);
    EXPECT_EQ(checksumOf(mreg), kImagePresets[mode].mregChecksum);
    EXPECT_EQ(checksumOf(creg), kImagePresets[mode].cregChecksum);
    EXPECT_EQ(checksumOf(sfr), kImagePresets[mode].sfrChecksum);
    expectSection(image, FXCoreProgram::kMregSectionAddress, mreg, "MREG");
    expectSection(image, FXCoreProgram::kCregSectionAddress, creg, "CREG");
    expectSection(image, FXCoreProgram::kSfrSectionAddress, sfr, "SFR");
}

// Each section in ascending addresses as records of 64 data bytes and one
// shorter record for the rest, then the end-of-file record.
TEST_P(FirmwareImage, RecordsCutEachSectionIntoRowsOf64Bytes) {
    const int mode = GetParam();
    FXCoreProgram program;
    ASSERT_TRUE(program.loadFromText(text(mode)).ok);
    // Four bytes per instruction word plus the two checksum bytes.
    const uint32_t prgBytes = uint32_t(program.words.size()) * 4 + 2;
    // The first three sizes are those of expectedMreg, expectedCreg and expectedSfr.
    const struct { uint32_t base, bytes; } sections[4] = {{0, 514}, {2048, 66}, {4096, 50}, {6144, prgBytes}};
    std::vector<HexRecord> expected;
    for (const auto& s : sections)
        for (uint32_t at = 0; at < s.bytes; at += 64) expected.push_back({s.base + at, std::min(64u, s.bytes - at), 0});
    // The end-of-file record: address 0, no data, type 1.
    expected.push_back({0, 0, 1});

    const std::vector<HexRecord> records = images::parseHexImage(text(mode)).records;
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].address, expected[i].address) << "record " << i;
        EXPECT_EQ(records[i].count, expected[i].count) << "record " << i;
        EXPECT_EQ(records[i].type, expected[i].type) << "record " << i;
    }
}

TEST_P(FirmwareImage, WordsAreFirmwareOperationsWithForwardJumpsInsideTheProgram) {
    const int mode = GetParam();
    FXCoreProgram program;
    ASSERT_TRUE(program.loadFromText(text(mode)).ok);
    const std::vector<uint32_t>& words = program.words;
    ASSERT_GT(words.size(), 100u);
    ASSERT_LE(words.size(), 1024u);
    const std::set<unsigned> allowed(std::begin(kFirmwareOperations), std::end(kFirmwareOperations));

    std::set<int> sfrsRead, sfrsWritten;
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t w = words[i];
        // The top 7 bits hold the operation number, 0 to 127.
        const unsigned number = w >> 25;
        const Operation* op = operationByNumber(number);
        ASSERT_NE(op, nullptr) << "word " << i << " is undefined";
        ASSERT_EQ(w & (1u << 24), 0u) << "word " << i << " has bit 24 set";
        EXPECT_TRUE(allowed.count(number)) << "word " << i << " uses " << op->name;

        if (formHas(op->form, Field::Skip)) {
            // The skip count is the low 12 bits and is added after the next word, so jumps only go
            // forward; a target equal to the word count lands just past the last word and is
            // allowed.
            const size_t target = i + 1 + (w & 0xFFF);
            EXPECT_LE(target, words.size()) << "word " << i << " jumps past the end";
        }
        // FLAGS (register 17) is never an operand.
        for (const Field register_ : {Field::Ra, Field::Rb})
            if (formHas(op->form, register_)) {
                EXPECT_NE(fieldValue(register_, w), kRegFlags) << "word " << i;
            }
        // The special-function register number of LDSF and STSF is the low 6 bits.
        if (number == LDSF) sfrsRead.insert(int(w & 63));
        if (number == STSF) sfrsWritten.insert(int(w & 63));
        if (number == SETU) {
            // Bit 5 of a SETU word is taken as a write to USER1, which no program may do.
            EXPECT_EQ(w & 0x20, 0u) << "word " << i << " writes USER1";
        }
    }
    // Exact set equality, so a register read or written beyond the list fails as well as one
    // missing from it.
    EXPECT_EQ(sfrsRead, kSfrsRead[mode]);
    EXPECT_EQ(sfrsWritten, kSfrsWritten[mode]);
}

// Runs each image test once per mode, named by modeTestName.
INSTANTIATE_TEST_SUITE_P(Modes, FirmwareImage, ::testing::Values(0, 1, 2), firmware_test::modeTestName);

} // namespace
} // namespace fxcore
