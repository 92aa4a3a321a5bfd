/*
 * Loads an assembled program from Intel HEX text into a word list and a set of presets.
 * `loadFromText` resets both to defaults, then feeds each trimmed, non-blank line to
 * `RecordReader`, which verifies the record checksum and copies data bytes into a scratch `Image`;
 * reading stops at the first bad record or at the end-of-file record. Four section loaders then
 * read the MREG, CREG, SFR and PRG sections from fixed image addresses. Each sizes its section by
 * the highest written byte and compares a trailing 16-bit byte sum, where a mismatch is only a
 * warning and a missing or empty program section is fatal. `applyTo` hands the presets and then
 * the words to a core.
 */
#include "FXCoreProgram.h"
#include "AsciiText.h"
#include "FXCoreSfrMap.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace fxcore {

namespace {

using Presets = FXCoreCore::Presets;

// The 48-byte SFR block, by offset. At 0, the six pots' smoothing shifts in
// 5-bit fields; at 46, the user outputs' initial levels in bits 0 and 1; at
// 47, a reserved byte. The rest are the fields of these two tables.
constexpr uint32_t kShiftsOffset = 0;
constexpr uint32_t kUserInitOffset = 46;

// 32-bit fields, each the preset of one SFR.
struct BlockSfrField {
    uint32_t offset;
    int sfr;
};
// Four-byte little-endian fields at offsets 4 through 32. Each holds the raw preset of one SFR.
constexpr BlockSfrField kBlockSfrFields[] = {
    {4, SFR_LFO0_RATE},   {8, SFR_LFO0_RATE + 1}, {12, SFR_LFO0_RATE + 2}, {16, SFR_LFO0_RATE + 3},
    {20, SFR_RAMP0_RATE}, {24, SFR_RAMP1_RATE},   {28, SFR_TAP_MAX},       {32, SFR_TAP_PERIOD},
};

// 16-bit fields, each one of the timing values.
struct BlockTimingField {
    uint32_t offset;
    int32_t Presets::*timing;
};
// Two-byte fields at offsets 36 through 44. Values above 65535 cannot be stored, so encoding
// clamps them first.
constexpr BlockTimingField kBlockTimingFields[] = {
    {36, &Presets::tapLongPress}, {38, &Presets::tapDebounce},  {40, &Presets::switchDebounce},
    {42, &Presets::extraTiming0}, {44, &Presets::extraTiming1},
};

// Pot k's shift occupies bits 5k to 5k+4 of the word at offset 0. For example, pot 2 with shift 10
// sets bits 10 to 14 to 01010. Shifts above 31 lose their high bits on encoding.
constexpr uint32_t kShiftBits = 5;
constexpr uint32_t kShiftMask = (1u << kShiftBits) - 1;

uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void writeLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void writeLE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Negative values become 0 and large ones become 65535, so 70000 is stored as 65535.
uint16_t clampToUint16(int32_t v) { return uint16_t(std::clamp<int32_t>(v, 0, 0xFFFF)); }

// The loader's scratch image for one call: the bytes and, per byte, whether
// a data record wrote it (which only serves to find each section's extent).
struct Image {
    uint8_t bytes[FXCoreProgram::kImageBytes] = {};
    bool written[FXCoreProgram::kImageBytes] = {};

    // Highest written address in [base, end) + 1 - base; 0 when none.
    uint32_t extent(uint32_t base, uint32_t end) const {
        // Scans down from the end, so gaps inside a section still count. For example, bytes
        // written only at base and base+9 give an extent of 10.
        for (uint32_t a = end; a > base; --a)
            if (written[a - 1]) return a - base;
        return 0;
    }
    uint32_t word(uint32_t address) const { return readLE32(bytes + address); }
    uint16_t half(uint32_t address) const { return readLE16(bytes + address); }
    // The sum of the bytes, kept modulo 65536. It is compared with the little-endian half-word
    // stored right after the summed bytes.
    uint16_t sum(uint32_t from, uint32_t count) const {
        uint32_t s = 0;
        for (uint32_t i = 0; i < count; ++i) s += bytes[from + i];
        return uint16_t(s);
    }
    bool checksumMatches(uint32_t from, uint32_t count) const { return half(from + count) == sum(from, count); }
};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Assumes `c` has already passed `isHexDigit`.
int hexValue(char c) {
    if (c <= '9') return c - '0';
    if (c >= 'a') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool isHexPair(std::string_view s, size_t at) { return isHexDigit(s[at]) && isHexDigit(s[at + 1]); }
uint8_t hexByte(std::string_view s, size_t at) { return uint8_t(hexValue(s[at]) << 4 | hexValue(s[at + 1])); }

enum RecordType : uint8_t {
    kData = 0,
    kEndOfFile = 1,
    kExtendedSegmentAddress = 2,
    kExtendedLinearAddress = 4,
};

// Reads records into the image. Returns the empty string or the suffix of a
// fatal record error.
class RecordReader {
public:
    explicit RecordReader(Image& image) : target(image) {}

    bool endOfFileSeen() const { return endOfFile; }

    const char* read(std::string_view r) {
        constexpr size_t kHeaderChars = 11; // colon, count, address, type, checksum
        // The caller skips empty lines, so `r[0]` exists.
        if (r[0] != ':') return ": record does not start with ':'";
        if (r.size() < kHeaderChars) return ": record too short";
        // Characters 1 to 8 are the count, address and type. The data pairs and the checksum pair
        // are checked below, once the count is known.
        for (size_t i = 1; i <= 8; ++i)
            if (!isHexDigit(r[i])) return ": bad record header";
        const uint32_t count = hexByte(r, 1);
        const uint8_t addressHigh = hexByte(r, 3);
        const uint8_t addressLow = hexByte(r, 5);
        const uint8_t type = hexByte(r, 7);
        // For example, a count of 16 needs at least 11 + 32 = 43 characters. Any characters after
        // the checksum pair are ignored.
        if (r.size() < kHeaderChars + 2 * count) return ": truncated record";
        // The count comes from one hex byte, so it never exceeds 255.
        uint8_t data[255];
        uint32_t sum = count + addressHigh + addressLow + type;
        for (uint32_t i = 0; i < count; ++i) {
            if (!isHexPair(r, 9 + 2 * i)) return ": bad data byte";
            data[i] = hexByte(r, 9 + 2 * i);
            sum += data[i];
        }
        if (!isHexPair(r, 9 + 2 * count)) return ": missing checksum";
        sum += hexByte(r, 9 + 2 * count);
        // Every byte of a valid record, checksum included, sums to 0 modulo 256.
        if (sum % 256 != 0) return ": record checksum mismatch";
        // Record types not handled in `apply` still pass these checks and then change nothing.
        apply(type, uint32_t(addressHigh) << 8 | addressLow, data, count);
        return "";
    }

private:
    void apply(uint8_t type, uint32_t address, const uint8_t* data, uint32_t count) {
        switch (type) {
        case kData:
            for (uint32_t i = 0; i < count; ++i) {
                // An extended linear record with data 00 01 makes the base 0x10000. Data at or
                // beyond `kImageBytes` is dropped without an error.
                const uint32_t at = extendedAddress + address + i; // wraps modulo 2^32
                if (at < FXCoreProgram::kImageBytes) {
                    target.bytes[at] = data[i];
                    target.written[at] = true;
                }
            }
            break;
        case kEndOfFile: endOfFile = true; break;
        case kExtendedSegmentAddress:
            // A segment record with data 12 34 gives a base of 0x12340. Records whose length is
            // not 2 leave the base unchanged.
            if (count == 2) extendedAddress = uint32_t(data[0]) << 12 | uint32_t(data[1]) << 4;
            break;
        case kExtendedLinearAddress:
            if (count == 2) extendedAddress = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16;
            break;
        default: break;
        }
    }

    Image& target;
    uint32_t extendedAddress = 0;
    bool endOfFile = false;
};

// Calls `visit(lineNumber, line)` for each line until it returns false. Lines
// end at LF, at CR, and at a CR LF pair, which counts as one line end so that
// line numbers match what an editor shows.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    uint64_t lineNumber = 0;
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        // Line numbers start at 1. Text ending in a line break yields a final empty line, which
        // the loader skips.
        if (!visit(++lineNumber, text.substr(start, end - start))) return;
        if (end == text.size()) return;
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

void loadMreg(const Image& image, Presets& presets, std::vector<std::string>& warnings) {
    const uint32_t n = image.extent(FXCoreProgram::kMregSectionAddress,
                                    FXCoreProgram::kMregSectionAddress + FXCoreProgram::kSectionSpan);
    // Fewer than 2 bytes means the section is absent. The last 2 bytes are the checksum, so an
    // extent of 34 gives 8 registers.
    if (n < 2) return;
    const uint32_t regs = std::min<uint32_t>((n - 2) / 4, FXCoreCore::kMemoryRegisters);
    for (uint32_t k = 0; k < regs; ++k)
        presets.mreg[k] = int32_t(image.word(FXCoreProgram::kMregSectionAddress + 4 * k));
    if (!image.checksumMatches(FXCoreProgram::kMregSectionAddress, 4 * regs))
        warnings.emplace_back("MREG section checksum mismatch");
}

void loadCreg(const Image& image, Presets& presets, std::vector<std::string>& warnings) {
    const uint32_t n = image.extent(FXCoreProgram::kCregSectionAddress,
                                    FXCoreProgram::kCregSectionAddress + FXCoreProgram::kSectionSpan);
    if (n == 0) return;
    // An extent of 1 counts as zero registers. It draws the register-count warning but skips the
    // checksum test.
    const uint32_t regs = n >= 2 ? (n - 2) / 4 : 0;
    const uint32_t c = std::min<uint32_t>(regs, FXCoreCore::kCoreRegisters);
    for (uint32_t k = 0; k < c; ++k) presets.creg[k] = int32_t(image.word(FXCoreProgram::kCregSectionAddress + 4 * k));
    if (regs < uint32_t(FXCoreCore::kCoreRegisters))
        warnings.push_back("CREG section holds " + std::to_string(regs) + " registers, expected 16");
    if (n >= 2 && !image.checksumMatches(FXCoreProgram::kCregSectionAddress, 4 * c))
        warnings.emplace_back("CREG section checksum mismatch");
}

void loadSfr(const Image& image, Presets& presets, std::vector<std::string>& warnings) {
    const uint32_t n = image.extent(FXCoreProgram::kSfrSectionAddress,
                                    FXCoreProgram::kSfrSectionAddress + FXCoreProgram::kSectionSpan);
    if (n == 0) return;
    // A short block is not decoded, so the SFR presets keep the defaults set by `loadFromText`.
    if (n < FXCoreProgram::kSfrBlockBytes) {
        warnings.emplace_back("SFR section is shorter than the fixed 48 bytes; using defaults");
        return;
    }
    FXCoreProgram::decodeSfrBlock(image.bytes + FXCoreProgram::kSfrSectionAddress, presets);
    // The checksum is tested only when its two bytes lie inside the written extent.
    if (n >= FXCoreProgram::kSfrBlockBytes + 2 &&
        !image.checksumMatches(FXCoreProgram::kSfrSectionAddress, FXCoreProgram::kSfrBlockBytes))
        warnings.emplace_back("SFR section checksum mismatch");
}

// Returns the fatal error text, or the empty string once `words` is filled.
std::string loadPrg(const Image& image, std::vector<uint32_t>& words, std::vector<std::string>& warnings) {
    // The program section runs to the end of the image rather than a fixed span.
    const uint32_t n = image.extent(FXCoreProgram::kPrgSectionAddress, FXCoreProgram::kImageBytes);
    if (n == 0) return "No program section at HEX address 6144; this does not look like an assembled FXCore program";
    // Six bytes is the minimum of one word plus its checksum. For example, an extent of 10 yields
    // 2 words.
    if (n < 6) return "Program section is empty";
    const uint32_t count = std::min<uint32_t>((n - 2) / 4, FXCoreProgram::kMaxWords);
    words.resize(count);
    for (uint32_t k = 0; k < count; ++k) words[k] = image.word(FXCoreProgram::kPrgSectionAddress + 4 * k);
    if (!image.checksumMatches(FXCoreProgram::kPrgSectionAddress, 4 * count))
        warnings.emplace_back("PRG section checksum mismatch");
    return {};
}

// Reads a file's bytes unchanged. False when it cannot be opened or read
// (a folder, for instance, opens but cannot be read).
bool readWholeFile(const std::string& path, std::string& text) {
    // The deleter closes the file on every return path.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
    // The read loop ends both at end of file and on a read error, and `ferror` tells the two
    // apart.
    return std::ferror(file.get()) == 0;
}

// The file name of a path without folder and without its last extension.
std::string nameFromPath(const std::string& path) {
    // Both slash kinds separate folders. For example, "dir\\fx.v2.hex" gives "fx.v2".
    const size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

} // namespace

FXCoreCore::Presets FXCoreProgram::defaultPresets() {
    Presets p{};
    // Sets each pot's smoothing shift to 10. A shift of 10 moves the smoothed value 1/1024 of the
    // remaining distance per sample.
    for (int k = 0; k < FXCoreCore::kPots; ++k) p.sfr[SFR_POT0_SHIFT + k] = 10;
    p.sfr[SFR_TAP_MAX] = 32767;
    FXCoreCore::setDefaultTimings(p);
    return p;
}

FXCoreProgram::SfrBlock FXCoreProgram::encodeSfrBlock(const Presets& p) {
    SfrBlock b{};
    uint32_t shifts = 0;
    for (int k = 0; k < FXCoreCore::kPots; ++k)
        shifts |= (uint32_t(p.sfr[SFR_POT0_SHIFT + k]) & kShiftMask) << (kShiftBits * k);
    writeLE32(&b[kShiftsOffset], shifts);
    for (const BlockSfrField& f : kBlockSfrFields) writeLE32(&b[f.offset], uint32_t(p.sfr[f.sfr]));
    for (const BlockTimingField& f : kBlockTimingFields) writeLE16(&b[f.offset], clampToUint16(p.*f.timing));
    // Only bits 0 and 1 are used. Byte 47 stays zero because `b` starts zeroed.
    b[kUserInitOffset] = uint8_t((p.userInit[0] != 0 ? 1 : 0) | (p.userInit[1] != 0 ? 2 : 0));
    return b;
}

void FXCoreProgram::decodeSfrBlock(const uint8_t* b, Presets& p) {
    const uint32_t shifts = readLE32(b + kShiftsOffset);
    for (int k = 0; k < FXCoreCore::kPots; ++k)
        p.sfr[SFR_POT0_SHIFT + k] = int32_t((shifts >> (kShiftBits * k)) & kShiftMask);
    for (const BlockSfrField& f : kBlockSfrFields) p.sfr[f.sfr] = int32_t(readLE32(b + f.offset));
    // Timings read back lie in 0 to 65535, so a preset that was clamped on encoding does not
    // round-trip.
    for (const BlockTimingField& f : kBlockTimingFields) p.*f.timing = readLE16(b + f.offset);
    p.userInit[0] = b[kUserInitOffset] & 1;
    p.userInit[1] = (b[kUserInitOffset] >> 1) & 1;
}

// True for exactly the SFRs that the 48-byte block can carry: the pot shifts and the table fields.
bool FXCoreProgram::sfrBlockHolds(int sfrIndex) {
    if (sfrIndex >= SFR_POT0_SHIFT && sfrIndex < SFR_POT0_SHIFT + FXCoreCore::kPots) return true;
    for (const BlockSfrField& f : kBlockSfrFields)
        if (f.sfr == sfrIndex) return true;
    return false;
}

FXCoreProgram::Result FXCoreProgram::loadFromText(const std::string& text) {
    Result result;
    // Clears and resets first, so a failed load leaves no words and default presets behind.
    words.clear();
    presets = defaultPresets();

    // About 20 KiB: kept off the stack.
    const auto image = std::make_unique<Image>();
    RecordReader reader(*image);
    std::string recordError;
    forEachLine(text, [&](uint64_t lineNumber, std::string_view line) {
        const std::string_view record = trimBlanks(line);
        if (record.empty()) return true;
        const char* suffix = reader.read(record);
        if (*suffix != '\0') {
            recordError = "Line " + std::to_string(lineNumber) + suffix;
            return false;
        }
        // Returning false after the end-of-file record stops reading, so later lines are never
        // parsed or checked.
        return !reader.endOfFileSeen();
    });
    if (!recordError.empty()) {
        result.error = std::move(recordError);
        return result;
    }

    if (!reader.endOfFileSeen()) result.warnings.emplace_back("No end-of-file record; the HEX may be truncated");
    // The sections are independent, and each loader only appends warnings.
    loadMreg(*image, presets, result.warnings);
    loadCreg(*image, presets, result.warnings);
    loadSfr(*image, presets, result.warnings);
    result.error = loadPrg(*image, words, result.warnings);
    // The load counts as successful exactly when the program section loaded, whatever warnings
    // were collected.
    result.ok = result.error.empty();
    return result;
}

FXCoreProgram::Result FXCoreProgram::loadFromFile(const std::string& path) {
    std::string text;
    if (!readWholeFile(path, text)) {
        Result failed;
        failed.error = "Could not open " + path;
        return failed;
    }
    Result result = loadFromText(text);
    // Names the program from the path only on success and only if it has no name yet.
    if (result.ok && name.empty()) name = nameFromPath(path);
    return result;
}

bool FXCoreProgram::applyTo(FXCoreCore& core) const {
    // Presets go in before the program. The result is whatever `setProgram` reports.
    core.setPresets(presets);
    return core.setProgram(words.data(), words.size());
}

} // namespace fxcore
