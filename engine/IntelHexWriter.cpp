/*
 * Builds the Intel-HEX text of a program image. Each section's bytes are gathered in turn: MREG
 * and CREG values as 32-bit little-endian, the encoded SFR block, then at most kMaxWords
 * instruction words. Each is closed with its 16-bit sum and cut into data records from its fixed
 * base address. The end-of-file record comes last.
 */
#include "IntelHexWriter.h"

#include <algorithm>
#include <vector>

namespace fxcore {

namespace {

constexpr size_t kRecordDataBytes = 64;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHexByte(std::string& out, uint8_t b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
}

void appendDataRecord(std::string& out, uint16_t address, const uint8_t* data, size_t count) {
    // Record type 0 is data. The header's address is big-endian, unlike the little-endian section
    // bytes, and count never exceeds 64.
    const uint8_t header[4] = {uint8_t(count), uint8_t(address >> 8), uint8_t(address), 0};
    uint8_t sum = 0;
    out += ':';
    for (uint8_t b : header) {
        appendHexByte(out, b);
        sum = uint8_t(sum + b);
    }
    for (size_t i = 0; i < count; ++i) {
        appendHexByte(out, data[i]);
        sum = uint8_t(sum + data[i]);
    }
    // The two's complement of the byte sum makes every byte of the record, checksum included, add
    // to zero modulo 256; a sum of 0x3A gives 0xC6.
    appendHexByte(out, uint8_t(-sum));
    out += '\n';
}

void appendLE32(std::vector<uint8_t>& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
}

// Closes a section's data with its checksum and writes it from `base`.
void appendSection(std::string& out, uint32_t base, std::vector<uint8_t> bytes) {
    uint32_t sum = 0;
    for (uint8_t b : bytes) sum += b;
    bytes.push_back(uint8_t(sum));
    bytes.push_back(uint8_t(sum >> 8));
    // For example, 512 data bytes plus the 2 checksum bytes give eight 64-byte records and one
    // 2-byte record.
    for (size_t at = 0; at < bytes.size(); at += kRecordDataBytes)
        appendDataRecord(out, uint16_t(base + at), bytes.data() + at, std::min(kRecordDataBytes, bytes.size() - at));
}

} // namespace

std::string writeIntelHex(const FXCoreProgram& program) {
    const FXCoreCore::Presets& p = program.presets;
    std::string out;

    std::vector<uint8_t> mreg;
    for (int32_t v : p.mreg) appendLE32(mreg, uint32_t(v));
    appendSection(out, FXCoreProgram::kMregSectionAddress, std::move(mreg));

    std::vector<uint8_t> creg;
    for (int32_t v : p.creg) appendLE32(creg, uint32_t(v));
    appendSection(out, FXCoreProgram::kCregSectionAddress, std::move(creg));

    const FXCoreProgram::SfrBlock sfr = FXCoreProgram::encodeSfrBlock(p);
    appendSection(out, FXCoreProgram::kSfrSectionAddress, std::vector<uint8_t>(sfr.begin(), sfr.end()));

    std::vector<uint8_t> prg;
    const size_t count = std::min<size_t>(program.words.size(), FXCoreProgram::kMaxWords);
    for (size_t k = 0; k < count; ++k) appendLE32(prg, program.words[k]);
    appendSection(out, FXCoreProgram::kPrgSectionAddress, std::move(prg));

    out += ":00000001FF\n";
    return out;
}

} // namespace fxcore
