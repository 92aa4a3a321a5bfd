// The saved state: the "FXC1" blob the host keeps with its project.
//
//   u32 magic "FXC1", u32 version (2), u32 count, count x (u32 id, f64 value),
//   string custom name, string custom Intel-HEX, string bank name (version 2)
//
// Integers and values are little-endian; a string is its u32 length followed
// by its bytes. Versions 0 and 1 have no bank name. A load is all or nothing:
// the whole blob is read and checked first, and only a blob read to its end
// changes the plug-in. A pair whose value is not a number is ignored (the
// parameter keeps its value); the rest of the blob loads.

#include "FXCorePlugin.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace fxcoreplug {

namespace {

static_assert(std::endian::native == std::endian::little, "the blob's fields are copied as little-endian bytes");

constexpr uint32_t kStateMagic = 0x31435846; // "FXC1"
constexpr uint32_t kStateVersion = 2;
constexpr uint32_t kMaxStringBytes = 16u * 1024u * 1024u;
// A string is read in pieces of this size, so that a length field that
// promises more than the stream holds costs no more memory than arrived.
constexpr size_t kStringChunk = 64 * 1024;

constexpr int kProgramRow = paramRow(kParamProgram);
constexpr int kModeRow = paramRow(kParamMode);

// Moves all `size` bytes through a host stream, calling `step(done, left)`
// (one read or write of the `left` bytes after the first `done`) until all
// have moved. A call that moves 0 or fewer bytes (the end of an input
// stream, an error), or claims more than it was given, ends the transfer.
template <typename Step>
bool transferAll(size_t size, Step step) {
    size_t done = 0;
    while (done < size) {
        const int64_t n = step(done, size - done);
        if (n <= 0 || uint64_t(n) > size - done) return false;
        done += size_t(n);
    }
    return true;
}

bool writeAll(const clap_ostream* stream, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return transferAll(size, [&](size_t done, size_t left) { return stream->write(stream, bytes + done, left); });
}

bool readAll(const clap_istream* stream, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    return transferAll(size, [&](size_t done, size_t left) { return stream->read(stream, bytes + done, left); });
}

template <typename T>
bool writeValue(const clap_ostream* stream, T value) {
    return writeAll(stream, &value, sizeof value);
}

template <typename T>
bool readValue(const clap_istream* stream, T& value) {
    return readAll(stream, &value, sizeof value);
}

bool writeStr(const clap_ostream* stream, const std::string& s) {
    if (s.size() > kMaxStringBytes) return false; // could never be read back
    return writeValue(stream, uint32_t(s.size())) && writeAll(stream, s.data(), s.size());
}

// One length-prefixed string of at most 16 MiB.
bool readStr(const clap_istream* stream, std::string& out) {
    uint32_t length = 0;
    if (!readValue(stream, length) || length > kMaxStringBytes) return false;
    out.clear();
    while (out.size() < length) {
        const size_t start = out.size();
        out.resize(start + std::min(kStringChunk, size_t(length) - start));
        if (!readAll(stream, out.data() + start, out.size() - start)) return false;
    }
    return true;
}

// A blob as read, before anything of it is applied: per row the value of the
// last pair of its id that holds a number, clamped; and the three strings.
struct StateFields {
    std::array<std::optional<double>, kParamCount> values;
    std::string name;
    std::string hex;
    std::string bankName;
};

// Reads a whole blob; false, with the plug-in untouched, when it is not one.
bool readState(const clap_istream* stream, StateFields& fields) {
    uint32_t magic = 0, version = 0, count = 0;
    if (!readValue(stream, magic) || magic != kStateMagic) return false;
    if (!readValue(stream, version) || version > kStateVersion) return false;
    if (!readValue(stream, count)) return false;

    const std::vector<ParamDef>& defs = ParameterStore::paramDefs();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        double value = 0.0;
        if (!readValue(stream, id) || !readValue(stream, value)) return false;
        const int row = paramRow(id); // an id the table lacks is dropped
        if (row < 0) continue;
        if (const std::optional<double> v = clampToRow(defs[size_t(row)], value)) fields.values[size_t(row)] = v;
    }

    if (!readStr(stream, fields.name) || !readStr(stream, fields.hex)) return false;
    return version < 2 || readStr(stream, fields.bankName);
}

} // namespace

bool FXCorePlugin::stateSave(const clap_ostream* stream) const {
    if (!stream || !stream->write) return false;
    if (!writeValue(stream, kStateMagic) || !writeValue(stream, kStateVersion) ||
        !writeValue(stream, uint32_t(kParamCount)))
        return false;
    const std::vector<ParamDef>& defs = ParameterStore::paramDefs();
    for (int row = 0; row < kParamCount; ++row)
        if (!writeValue(stream, defs[size_t(row)].id) || !writeValue(stream, params_.rowValue(row))) return false;

    const ProgramSelector::Bank* bank = selector_.selectedBank();
    return writeStr(stream, selector_.customName()) && writeStr(stream, selector_.customHex()) &&
           writeStr(stream, bank ? bank->name : "");
}

bool FXCorePlugin::stateLoad(const clap_istream* stream) {
    if (!stream || !stream->read) return false;
    StateFields fields;
    if (!readState(stream, fields)) return false;

    // The custom program is built before anything changes; one that does not
    // load leaves the one held before, and an empty text changes nothing of
    // the custom program (the name read with it is dropped).
    std::optional<ProgramSelector::CustomProgram> custom;
    if (!fields.hex.empty()) {
        std::string error;
        custom = selector_.buildCustom(std::move(fields.hex), std::move(fields.name), error);
    }

    // Nothing from here on can fail. The values outside the selection first;
    // then the selector installs the custom program and stores the selection:
    // the bank by name decides "Program" over its pair (the bank "(loaded)"
    // is found once its program is installed). "Mode" is the pair's, or
    // stays: a project saved in another mode of its bank (MOD of the pedal's
    // own bank, say) reopens in that mode, custom program or not.
    const std::vector<ParamDef>& defs = ParameterStore::paramDefs();
    for (int row = 0; row < kParamCount; ++row)
        if (const std::optional<double>& v = fields.values[size_t(row)]; v && row != kProgramRow && row != kModeRow)
            params_.set(defs[size_t(row)].id, *v);
    selector_.change(std::move(custom),
                     {fields.bankName, fields.values[size_t(kProgramRow)], fields.values[size_t(kModeRow)]});
    return true;
}

} // namespace fxcoreplug
