#pragma once

// Builds "FXC1" state blobs byte by byte, so that tests can make blobs the
// plug-in would never write: other versions, odd pair lists, long or cut
// strings.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

class StateBlob {
public:
    StateBlob& u32(uint32_t v);
    StateBlob& f64(double v);
    StateBlob& bytes(const std::string& s);
    StateBlob& str(const std::string& s) { return u32(uint32_t(s.size())).bytes(s); }

    // A whole blob: magic, version, the pairs, custom name and HEX, and the
    // bank name when the version is 2 or above.
    static StateBlob make(uint32_t version, const std::vector<std::pair<uint32_t, double>>& pairs,
                          const std::string& name, const std::string& hex, const std::string& bank);

    // The (id, value) pairs of a blob as written: its count, then the pairs
    // from byte 12; empty when the blob is too short to hold them.
    static std::vector<std::pair<uint32_t, double>> pairsIn(const std::vector<uint8_t>& blob);

    const std::vector<uint8_t>& data() const { return data_; }
    size_t size() const { return data_.size(); }
    // The first n bytes.
    std::vector<uint8_t> cut(size_t n) const { return {data_.begin(), data_.begin() + long(n)}; }

private:
    std::vector<uint8_t> data_;
};

inline constexpr uint32_t kStateMagic = 0x31435846; // "FXC1"

} // namespace fxtest
