#pragma once

// The image bytes that an Intel-HEX text's records write, read record by
// record apart from the project's loader, so that the texts the build embeds
// can be checked byte for byte.

#include "FXCoreProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fxcore::images {

struct HexRecord {
    unsigned address;
    unsigned count;
    unsigned type;
};

struct HexImage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(FXCoreProgram::kImageBytes, 0);
    std::vector<bool> written = std::vector<bool>(FXCoreProgram::kImageBytes, false);
    std::vector<HexRecord> records;
};

// The records of the text and the bytes its data records write. Every line
// must start with ':' and end in a line feed.
inline HexImage parseHexImage(const std::string& hex) {
    HexImage out;
    const auto byteAt = [&](size_t pos) { return unsigned(std::stoul(hex.substr(pos, 2), nullptr, 16)); };
    for (size_t at = 0; at < hex.size();) {
        const size_t end = hex.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "the last line has no line feed";
        if (end == std::string::npos) break;
        EXPECT_EQ(hex[at], ':') << "line at byte " << at;
        const HexRecord r{byteAt(at + 3) << 8 | byteAt(at + 5), byteAt(at + 1), byteAt(at + 7)};
        out.records.push_back(r);
        if (r.type == 0)
            for (unsigned i = 0; i < r.count; ++i) {
                out.bytes.at(r.address + i) = uint8_t(byteAt(at + 9 + 2 * i));
                out.written.at(r.address + i) = true;
            }
        at = end + 1;
    }
    return out;
}

} // namespace fxcore::images
