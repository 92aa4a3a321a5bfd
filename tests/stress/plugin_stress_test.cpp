// The plug-in under load from both of its threads at once. An audio thread
// processes blocks without pause, with parameter and MIDI events, while the
// main thread, for thousands of rounds, loads states (custom programs that
// change and sometimes fail to load, with and without "(loaded)", every bank
// and mode), makes panel edits and presses, queries parameters and texts and
// saves state. Built under ThreadSanitizer by the test command, where any
// data race fails the run; in the other builds a freed program or a moved
// bank list would be caught by AddressSanitizer.
//
// Checked: no crash, every output sample finite, the panel edits reach the
// host complete and in order, and once the last load is followed by a block,
// the engine runs the program that the loaded "Program" and "Mode" select.
#include "MemoryStreams.h"
#include "PluginTestSupport.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace {

using namespace fxcoreplug;
using fxtest::engineRuns;
using fxtest::StateBlob;
using Pairs = std::vector<std::pair<uint32_t, double>>;

// Bank "k" of three modes (slots 0..2), bank "other" (slot 3), the custom
// slot 4, and "(loaded)" as bank 2 once a custom program has loaded.
constexpr int kCustomSlot = 4;
const char* const kBankNames[] = {"k", "other", "(loaded)", "", "no such bank"};
constexpr uint32_t kEditedPot = kParamPot0 + 5; // edited by the panel only
constexpr int kRounds = 3000;
constexpr uint32_t kFrames = 64;

struct Record {
    uint16_t type;
    double value;
    bool operator==(const Record&) const = default;
};

// Which program the plug-in's selection names, worked out from the banks as
// the test built them: bank b, mode m.
int expectedSlot(const FXCorePlugin& p) {
    const double program = p.paramValue(kParamProgram);
    const double mode = p.paramValue(kParamMode);
    const int bank = std::clamp(int(std::lround(program)), 0, int(p.programSelector().banks().size()) - 1);
    if (bank == 0) return std::clamp(int(std::lround(mode)), 0, 2);
    return bank == 1 ? 3 : kCustomSlot;
}

class Stress : public testing::Test {
protected:
    Stress()
        : table({{"k_0", fxtest::variantHex(0), ""},
                 {"k_1", fxtest::variantHex(1), ""},
                 {"k_2", fxtest::variantHex(2), ""},
                 {"other", fxtest::variantHex(3), ""}}),
          plugin(host.clapHost(), table.records(), table.count()) {
        plugin.activate(48000, 1, kFrames);
        for (int i = 0; i < 4; ++i) customs.push_back(fxtest::variantHex(10 + i));
    }

    // The audio thread: blocks with events until told to stop. Every output
    // sample must be finite; the panel's records for kEditedPot are kept.
    void audioLoop() {
        fxhost::AudioBlock block(kFrames);
        fxhost::InputEvents in;
        fxhost::OutputEvents out;
        out.reserve(1024);
        for (uint32_t n = 0; !stop.load(); ++n) {
            for (uint32_t i = 0; i < kFrames; ++i) {
                block.input(0)[i] = std::sin(float(n * kFrames + i) * 0.01f);
                block.input(1)[i] = 0.5f;
            }
            in.clear();
            in.paramValue(n % kFrames, kParamPot0 + n % 4, double(n % 100) / 100.0)
                .paramValue(kFrames / 2, kParamOutputTrim, double(n % 7) - 3.0)
                .controlChange(n % kFrames, 50, uint8_t(n % 128));
            if (n % 50 == 0) in.controlChange(3, 115, 127); // a MIDI pulse of "SW0"
            out.clear();
            const clap_process p = block.process(kFrames, in.list(), out.list());
            plugin.process(&p);
            for (int ch = 0; ch < 2; ++ch)
                for (float s : block.output(ch))
                    if (!std::isfinite(s)) nonFinite.fetch_add(1);
            for (const fxhost::AnyEvent& e : out.events()) {
                if (e.header.type == CLAP_EVENT_PARAM_VALUE && e.paramValue.param_id == kEditedPot)
                    delivered.push_back({CLAP_EVENT_PARAM_VALUE, e.paramValue.value});
                else if ((e.header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                          e.header.type == CLAP_EVENT_PARAM_GESTURE_END) &&
                         e.gesture.param_id == kEditedPot)
                    delivered.push_back({e.header.type, 0.0});
            }
            blocks.fetch_add(1);
        }
    }

    // A blob with a random selection and one of the custom programs, a text
    // that does not load, or none.
    std::vector<uint8_t> randomBlob(std::mt19937& rng) {
        const Pairs pairs = {{kParamProgram, double(rng() % 4)},
                             {kParamMode, double(rng() % 8) * 0.5},
                             {kParamPot0 + 1, double(rng() % 101) / 100.0},
                             {kParamInputTrim, double(rng() % 49) - 24.0}};
        const uint32_t pick = rng() % 6;
        const std::string hex = pick < 4 ? customs[pick] : pick == 4 ? std::string(fxtest::kBrokenHex) : std::string();
        return StateBlob::make(rng() % 3, pairs, "custom " + std::to_string(pick), hex, kBankNames[rng() % 5]).data();
    }

    // One panel edit of kEditedPot: begin, two values, end. Waits for room
    // in the ring so that nothing is dropped and every record must arrive.
    void panelEdit() {
        const auto waiting = [&] { return plugin.queuedPanelEdits(); };
        while (waiting() > FXCorePlugin::kPanelEditRingSize - 8) std::this_thread::yield();
        pushed.push_back({CLAP_EVENT_PARAM_GESTURE_BEGIN, 0.0});
        plugin.panelEditBegin(kEditedPot);
        const double first = double(++editCount) / (2.0 * kRounds + 2.0);
        const double second = double(++editCount) / (2.0 * kRounds + 2.0);
        plugin.panelEditSetNormalized(kEditedPot, first);
        plugin.panelEditSetValue(kEditedPot, second);
        pushed.push_back({CLAP_EVENT_PARAM_VALUE, first});
        pushed.push_back({CLAP_EVENT_PARAM_VALUE, second});
        plugin.panelEditEnd(kEditedPot);
        pushed.push_back({CLAP_EVENT_PARAM_GESTURE_END, 0.0});
    }

    // Everything the host and the editor ask on the main thread.
    void queries() {
        clap_param_info info;
        char text[CLAP_NAME_SIZE];
        for (uint32_t i = 0; i < plugin.paramsCount(); ++i) {
            ASSERT_TRUE(plugin.paramsInfo(i, &info));
            ASSERT_TRUE(plugin.paramsValueToText(info.id, plugin.paramValue(info.id), text, sizeof text));
        }
        const ControlNames& names = plugin.activeControlNames();
        (void)names.potName(0);
        const int bank = int(std::lround(plugin.paramValue(kParamProgram)));
        ASSERT_GE(plugin.programSelector().modeCountFor(bank), 1);
    }

    void save() {
        fxhost::MemoryOStream out;
        out.maxPerCall = 13;
        ASSERT_TRUE(plugin.stateSave(out.stream()));
        ASSERT_GE(out.bytes.size(), 240u);
    }

    // The main thread's rounds, then the final load; waits until a block has
    // started after it, and stops the audio thread.
    void run(const std::vector<uint8_t>& finalBlob) {
        std::thread audio([this] { audioLoop(); });
        std::mt19937 rng(1234);
        for (int round = 0; round < kRounds && !HasFatalFailure(); ++round) {
            fxhost::MemoryIStream in(randomBlob(rng));
            in.maxPerCall = 1 + rng() % 64;
            plugin.stateLoad(in.stream());
            panelEdit();
            if (round % 3 == 0) plugin.triggerSwitch(int(rng() % 7) - 1);
            if (round % 5 == 0) plugin.panelEditSetValue(kParamMode, double(rng() % 3));
            if (round % 7 == 0) plugin.panelEditSetNormalized(kParamProgram, double(rng() % 4) / 3.0);
            queries();
            if (round % 4 == 0) save();
            if (host.callbackPending.exchange(false)) plugin.onMainThread();
        }
        fxhost::MemoryIStream in(finalBlob);
        in.maxPerCall = 5;
        EXPECT_TRUE(plugin.stateLoad(in.stream()));
        // Block n + 1 may have begun before the load; block n + 2 begins after.
        const int seen = blocks.load();
        while (blocks.load() < seen + 2) std::this_thread::yield();
        stop = true;
        audio.join();
        plugin.onMainThread();
    }

    fxhost::HostContext host;
    fxtest::ProgramTable table;
    FXCorePlugin plugin;
    std::vector<std::string> customs;

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> nonFinite{0};
    std::vector<Record> delivered; // audio thread until joined
    std::vector<Record> pushed;    // main thread
    int editCount = 0;
};

TEST_F(Stress, LoadsEditsQueriesAndSavesWhileProcessing) {
    struct Case {
        const char* what;
        Pairs pairs;
        int customIndex; // -1: no custom HEX in the final blob
        const char* bank;
        int slot;
    };
    const Case cases[] = {
        {"MOD of the pedal's bank, custom program held", {{kParamProgram, 2}, {kParamMode, 2}}, 1, "k", 2},
        {"the custom program by name", {{kParamProgram, 0}, {kParamMode, 1}}, 2, "(loaded)", kCustomSlot},
        {"the pair's bank and mode, no custom HEX", {{kParamProgram, 0}, {kParamMode, 1}}, -1, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string hex = c.customIndex >= 0 ? customs[size_t(c.customIndex)] : std::string();
        run(StateBlob::make(2, c.pairs, "final", hex, c.bank).data());
        if (HasFatalFailure()) return;

        EXPECT_EQ(nonFinite.load(), 0);
        EXPECT_EQ(delivered, pushed); // complete and in order
        EXPECT_EQ(plugin.paramValue(kParamMode), c.pairs[1].second);
        EXPECT_EQ(expectedSlot(plugin), c.slot);
        EXPECT_EQ(plugin.activeSlot(), c.slot);
        EXPECT_TRUE(engineRuns(plugin, c.slot));
        if (c.customIndex >= 0) {
            EXPECT_EQ(plugin.programSelector().customHex(), hex);
        }
        EXPECT_EQ(plugin.programSelector().retiredPrograms(), 0u);
        EXPECT_GT(blocks.load(), 100);

        // The next round starts from the state this one left.
        stop = false;
        blocks = 0;
        delivered.clear();
        pushed.clear();
        editCount = 0;
    }
}

} // namespace
