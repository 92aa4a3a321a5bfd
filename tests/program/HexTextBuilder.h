#pragma once

// Builds Intel-HEX texts record by record for the loader tests, independent of
// the project's own writer so that each can be checked against the other.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace fxcoretest {

using Bytes = std::vector<uint8_t>;

// One record line (without line end) with a correct checksum.
inline std::string hexRecord(uint8_t type, uint16_t address, const Bytes& data) {
    char buf[16];
    std::string line = ":";
    uint32_t sum = uint32_t(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(buf, sizeof buf, "%02X%04X%02X", unsigned(data.size()), unsigned(address), unsigned(type));
    line += buf;
    for (uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned(b));
        line += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X", unsigned(-sum & 0xFF));
    return line + buf;
}

inline void appendLE32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline Bytes le32(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) appendLE32(b, v);
    return b;
}
inline uint16_t byteSum(const Bytes& b) {
    uint32_t s = 0;
    for (uint8_t x : b) s += x;
    return uint16_t(s);
}
// The bytes followed by their 16-bit little-endian sum, as a section stores them.
inline Bytes withChecksum(Bytes b, int adjust = 0) {
    const uint16_t s = uint16_t(byteSum(b) + adjust);
    b.push_back(uint8_t(s));
    b.push_back(uint8_t(s >> 8));
    return b;
}

class HexTextBuilder {
public:
    // Data records of at most 16 bytes from `address` on.
    HexTextBuilder& data(uint32_t address, const Bytes& bytes) {
        for (size_t at = 0; at < bytes.size(); at += 16) {
            const size_t n = bytes.size() - at < 16 ? bytes.size() - at : 16;
            line(hexRecord(0, uint16_t(address + at), Bytes(bytes.begin() + long(at), bytes.begin() + long(at + n))));
        }
        return *this;
    }
    HexTextBuilder& record(uint8_t type, uint16_t address, const Bytes& bytes) {
        return line(hexRecord(type, address, bytes));
    }
    HexTextBuilder& eof() { return line(":00000001FF"); }
    HexTextBuilder& line(const std::string& text) {
        m_text += text;
        m_text += '\n';
        return *this;
    }
    // A PRG section of the given words with a correct checksum.
    HexTextBuilder& program(const std::vector<uint32_t>& words) {
        Bytes b;
        for (uint32_t w : words) appendLE32(b, w);
        return data(6144, withChecksum(b));
    }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

} // namespace fxcoretest
