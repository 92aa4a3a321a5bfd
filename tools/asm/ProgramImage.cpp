/*
 * Builds the Intel-HEX text of a program image and the presets an assembly starts from. The image
 * has four sections: m registers, c registers, packed SFR and timing presets, and the words. Each
 * section is laid out as little-endian bytes followed by a 16-bit sum of those bytes. Each section
 * is written as data records from base 0, 2048, 4096 and 6144, and the text ends with an
 * end-of-file record.
 */
#include "ProgramImage.h"

#include <cstdio>

namespace fxcore {

// Stand-in until the engine's program loader and HEX writer are available.
FXCoreCore::Presets initialPresets() {
    // Value-initialised, so every field not set below is zero.
    FXCoreCore::Presets p{};
    for (int i = 10; i <= 15; ++i) p.sfr[i] = 10;
    p.sfr[44] = 32767;
    p.tapLongPress = 36000;
    p.tapDebounce = 480;
    p.switchDebounce = 480;
    p.extraTiming0 = 2400;
    p.extraTiming1 = 960;
    return p;
}

namespace {

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// The sum covers every byte in `b`, so this is called only after a section is complete. The sum is
// appended low byte first.
void closeSection(std::vector<uint8_t>& b) {
    uint32_t sum = 0;
    for (uint8_t x : b) sum += x;
    put16(b, sum & 0xFFFF);
}
void writeSection(std::string& out, uint32_t base, const std::vector<uint8_t>& bytes) {
    char buf[16];
    // Each record carries at most 64 bytes, at address base + at.
    for (size_t at = 0; at < bytes.size(); at += 64) {
        const size_t n = std::min<size_t>(64, bytes.size() - at);
        const uint32_t addr = base + uint32_t(at);
        // The record checksum is the two's complement of the byte sum: for 2 bytes 01 02 at
        // 0x0800, the sum is 2+8+0+1+2 = 13, so the checksum is 0xF3.
        uint32_t sum = uint32_t(n) + (addr >> 8) + (addr & 0xFF);
        std::snprintf(buf, sizeof buf, ":%02X%04X00", unsigned(n), unsigned(addr));
        out += buf;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%02X", bytes[at + i]);
            out += buf;
            sum += bytes[at + i];
        }
        std::snprintf(buf, sizeof buf, "%02X\n", unsigned((0x100 - (sum & 0xFF)) & 0xFF));
        out += buf;
    }
}

} // namespace

std::string programImageHex(const std::vector<uint32_t>& words, const FXCoreCore::Presets& p) {
    std::string out;
    std::vector<uint8_t> b;
    for (int32_t v : p.mreg) put32(b, uint32_t(v));
    closeSection(b);
    writeSection(out, 0, b);
    b.clear();
    for (int32_t v : p.creg) put32(b, uint32_t(v));
    closeSection(b);
    writeSection(out, 2048, b);
    b.clear();
    uint32_t shifts = 0;
    // Each of sfr[10..15] keeps its low 5 bits, at bit 5*k. For example, sfr[11] = 3 gives 0x60.
    for (int k = 0; k < 6; ++k) shifts |= uint32_t(p.sfr[10 + k] & 31) << (5 * k);
    put32(b, shifts);
    for (int i = 28; i <= 33; ++i) put32(b, uint32_t(p.sfr[i]));
    put32(b, uint32_t(p.sfr[44]));
    put32(b, uint32_t(p.sfr[45]));
    for (int32_t t : {p.tapLongPress, p.tapDebounce, p.switchDebounce, p.extraTiming0, p.extraTiming1})
        put16(b, uint32_t(t));
    // The two userInit flags go in bits 0 and 1, followed by a zero byte.
    b.push_back(uint8_t((p.userInit[0] ? 1 : 0) | (p.userInit[1] ? 2 : 0)));
    b.push_back(0);
    closeSection(b);
    writeSection(out, 4096, b);
    b.clear();
    // Words past the first 1024 are left out of the image.
    for (size_t i = 0; i < words.size() && i < 1024; ++i) put32(b, words[i]);
    closeSection(b);
    writeSection(out, 6144, b);
    out += ":00000001FF\n";
    return out;
}

} // namespace fxcore
