// Feeds arbitrary bytes to the plug-in's state load, as a host's stream that
// gives a few bytes per read, and checks what every load must keep:
// - every parameter value stays within its row's range (never a NaN);
// - banks are only ever added as "(loaded)", at the end, and only with a
//   custom program that loaded; a custom program and its texts go together;
// - a load that fails changes nothing: it asks for no re-apply, changes no
//   custom program, and the next save gives the same bytes as before it;
// - a load that succeeds saves a blob that loads again into a fresh plug-in
//   selecting the same program, and that blob saves back byte for byte.
#include "FXCorePlugin.h"
#include "IntelHexWriter.h"

#include <clap/stream.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fxcoreplug::EmbeddedProgram;
using fxcoreplug::FXCorePlugin;
using fxcoreplug::ParameterStore;

// A small program table, loaded in every plug-in the target makes: a bank of
// two modes and a bank of one, built from one-word programs so that each
// plug-in costs little to make. Each load starts from a fresh plug-in.
struct SmallTable {
    std::string hex[3];
    EmbeddedProgram records[4];

    SmallTable() {
        for (int i = 0; i < 3; ++i) {
            fxcore::FXCoreProgram program;
            program.words = {uint32_t(i)};
            hex[i] = fxcore::writeIntelHex(program);
        }
        records[0] = {"pedal_0", hex[0].c_str(), nullptr};
        records[1] = {"pedal_1", hex[1].c_str(), "NAME Second\nPOT0 LEVEL\n"};
        records[2] = {"other", hex[2].c_str(), nullptr};
        records[3] = {nullptr, nullptr, nullptr};
    }
};

const SmallTable& smallTable() {
    static const SmallTable table;
    return table;
}

struct FreshPlugin : FXCorePlugin {
    FreshPlugin() : FXCorePlugin(nullptr, smallTable().records, 3) {}
};

// Runs one frame; true when it applied the selection afresh, as a load asks
// (the engine, restarted from its presets, has run that frame only). Call
// it after a frame has run, so that a count of 1 cannot come from the start.
bool nextFrameReapplies(FXCorePlugin& p) {
    float left = 0.0f, right = 0.0f;
    float* channels[2] = {&left, &right};
    clap_audio_buffer output{};
    output.data32 = channels;
    output.channel_count = 2;
    clap_process process{};
    process.frames_count = 1;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    p.process(&process);
    return p.engine().sampleCounter == 1;
}

void require(bool condition) {
    if (!condition) std::abort();
}

// A stream over the input that gives at most `perCall` bytes per read.
struct InputStream {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    size_t perCall;
    clap_istream stream{this, &InputStream::read};

    static int64_t read(const clap_istream* s, void* buffer, uint64_t size) {
        auto* self = static_cast<InputStream*>(s->ctx);
        const size_t n = std::min<uint64_t>({size, self->perCall, self->size - self->position});
        if (n > 0) std::memcpy(buffer, self->data + self->position, n);
        self->position += n;
        return int64_t(n);
    }
};

struct OutputStream {
    std::vector<uint8_t> bytes;
    clap_ostream stream{this, &OutputStream::write};

    static int64_t write(const clap_ostream* s, const void* buffer, uint64_t size) {
        auto* self = static_cast<OutputStream*>(s->ctx);
        const auto* p = static_cast<const uint8_t*>(buffer);
        self->bytes.insert(self->bytes.end(), p, p + size);
        return int64_t(size);
    }
};

std::vector<uint8_t> save(FXCorePlugin& p) {
    OutputStream out;
    require(p.stateSave(&out.stream));
    return out.bytes;
}

bool load(FXCorePlugin& p, const uint8_t* data, size_t size, size_t perCall) {
    InputStream in{data, size, 0, perCall};
    const bool ok = p.stateLoad(&in.stream);
    require(in.position <= size);
    return ok;
}

void checkInvariants(const FXCorePlugin& p, size_t banksBefore) {
    const auto& defs = ParameterStore::paramDefs();
    for (size_t row = 0; row < defs.size(); ++row) {
        const double v = p.parameters().rowValue(int(row));
        require(v >= defs[row].minValue && v <= defs[row].maxValue); // false for a NaN
    }
    const fxcoreplug::ProgramSelector& programs = p.programSelector();
    require(programs.banks().size() == banksBefore || programs.banks().size() == banksBefore + 1);
    const fxcore::FXCoreProgram* custom = programs.program(programs.customSlot());
    const bool held = custom != nullptr;
    require(held == !programs.customHex().empty());
    require(held == (programs.banks().size() == banksBefore + 1));
    if (held) require(programs.banks().back().name == "(loaded)" && custom->name == programs.customName());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t perCall = 1 + size % 61; // a host may give any number of bytes per read

    FreshPlugin plugin;
    const size_t banks = plugin.programSelector().banks().size();
    nextFrameReapplies(plugin); // the first frame applies the selection
    const std::vector<uint8_t> before = save(plugin);
    const bool ok = load(plugin, data, size, perCall);
    checkInvariants(plugin, banks);
    if (!ok) {
        require(save(plugin) == before);
        require(!nextFrameReapplies(plugin));
        return 0;
    }
    require(nextFrameReapplies(plugin));

    // What was loaded survives a save and a load into a fresh plug-in.
    const std::vector<uint8_t> saved = save(plugin);
    FreshPlugin second;
    require(load(second, saved.data(), saved.size(), saved.size()));
    checkInvariants(second, banks);
    require(second.programApplier().resolveSlot() == plugin.programApplier().resolveSlot());
    require(second.programSelector().customHex() == plugin.programSelector().customHex() &&
            second.programSelector().customName() == plugin.programSelector().customName());
    const std::vector<uint8_t> again = save(second);

    FreshPlugin third;
    require(load(third, again.data(), again.size(), 1));
    require(save(third) == again);
    return 0;
}
