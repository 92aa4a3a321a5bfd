/*
 * Appends little-endian fields to a byte vector through chained calls; make composes a whole blob
 * from them, and pairsIn reads the pairs back at fixed offsets.
 */
#include "StateBlob.h"

#include <cstring>

namespace fxtest {

StateBlob& StateBlob::u32(uint32_t v) {
    // Least significant byte first, whatever the machine's byte order: 0x01020304 is written as 04
    // 03 02 01.
    for (int i = 0; i < 4; ++i) data_.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

StateBlob& StateBlob::f64(double v) {
    uint64_t bits = 0;
    // The double's bit pattern is copied whole and then written as eight little-endian bytes.
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) data_.push_back(uint8_t(bits >> (8 * i)));
    return *this;
}

StateBlob& StateBlob::bytes(const std::string& s) {
    data_.insert(data_.end(), s.begin(), s.end());
    return *this;
}

StateBlob StateBlob::make(uint32_t version, const std::vector<std::pair<uint32_t, double>>& pairs,
                          const std::string& name, const std::string& hex, const std::string& bank) {
    StateBlob b;
    b.u32(kStateMagic).u32(version).u32(uint32_t(pairs.size()));
    for (const auto& [id, value] : pairs) b.u32(id).f64(value);
    b.str(name).str(hex);
    if (version >= 2) b.str(bank);
    return b;
}

std::vector<std::pair<uint32_t, double>> StateBlob::pairsIn(const std::vector<uint8_t>& blob) {
    std::vector<std::pair<uint32_t, double>> pairs;
    uint32_t count = 0;
    // The count sits at byte 8, after two 32-bit fields, and each pair is 12 bytes (a 4-byte id
    // and an 8-byte value) starting at byte 12.
    if (blob.size() < 12) return pairs;
    std::memcpy(&count, blob.data() + 8, 4);
    // Dividing avoids overflow in count * 12; a 36-byte blob holds (36 - 12) / 12 = 2 pairs.
    if ((blob.size() - 12) / 12 < count) return pairs;
    for (size_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        double value = 0.0;
        std::memcpy(&id, blob.data() + 12 + 12 * i, 4);
        std::memcpy(&value, blob.data() + 16 + 12 * i, 8);
        pairs.emplace_back(id, value);
    }
    return pairs;
}

} // namespace fxtest
