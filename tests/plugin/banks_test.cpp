// Program slots, banks and modes: construction from a program table, name
// splitting, the selection, the program check and custom programs.
#include "PluginTestSupport.h"
#include "ProgramNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fxcoreplug::FXCorePlugin;
using fxcoreplug::kParamMode;
using fxcoreplug::kParamProgram;
using fxcoreplug::kParamSw0;
using fxtest::ProgramTable;
using Modes = std::vector<int32_t>;

std::vector<std::pair<std::string, Modes>> banksOf(const FXCorePlugin& p) {
    std::vector<std::pair<std::string, Modes>> out;
    for (const auto& b : p.banks) out.emplace_back(b.name, b.modes);
    return out;
}

// The three programs "dw-solvey-vozavad_0".."_2" form one bank named by the
// split rule, which is then the first bank and so the selected one.
TEST(Banks, CompiledInTableGivesOneBankOfThreeModes) {
    ASSERT_EQ(fxcoreplug::kEmbeddedProgramCount, 3);
    FXCorePlugin p(nullptr);
    ASSERT_EQ(p.programs.size(), 4u);
    ASSERT_EQ(p.controlNames.size(), 4u);
    EXPECT_EQ(banksOf(p), (std::vector<std::pair<std::string, Modes>>{{"dw-solvey-vozavad", {0, 1, 2}}}));
    EXPECT_EQ(p.programs[3], nullptr);
    EXPECT_FALSE(p.controlNames[3].parsed);
    EXPECT_EQ(p.paramValue(kParamProgram), 0.0);
    EXPECT_EQ(p.activeProgram.load(), 0);
    EXPECT_EQ(p.programName(0), "dw-solvey-vozavad_0");
    EXPECT_EQ(p.programName(3), "(no custom program)");
    EXPECT_EQ(p.programName(-1), "");
    EXPECT_EQ(p.programName(4), "");
    EXPECT_EQ(p.appliedProgram, -1);
    EXPECT_FALSE(p.core.programLoaded); // nothing applied before the first block
}

TEST(Banks, NameSplitting) {
    struct Case {
        const char* name;
        const char* bank;
        int mode;
    };
    const Case cases[] = {
        {"a_b_2", "a_b", 2},
        {"_3", "", 3},
        {"x_", "x_", 0},
        {"x_1a", "x_1a", 0},
        {"plain", "plain", 0},
        {"k_007", "k", 7},
        {"k_1023", "k", 1023},
        {"k_1024", "k_1024", 0},             // beyond the cap: a bank of its own
        {"k_2147483648", "k_2147483648", 0}, // does not fit 32 bits
        {"k_99999999999999999999", "k_99999999999999999999", 0},
        {"k_0000000000000000000001", "k", 1},
        {"k_-1", "k_-1", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const fxcoreplug::ProgramNameParts parts = fxcoreplug::splitProgramName(c.name);
        EXPECT_EQ(parts.bank, c.bank) << c.name;
        EXPECT_EQ(parts.mode, c.mode) << c.name;
    }
}

TEST(Banks, GroupingFillsGapsAndLaterSlotsWin) {
    const std::string hex = fxtest::probeHex();
    struct Case {
        std::vector<std::string> names;
        std::vector<std::pair<std::string, Modes>> banks;
    };
    const Case cases[] = {
        {{"k_0", "k_2"}, {{"k", {0, 0, 1}}}},
        {{"k_1"}, {{"k", {0, 0}}}},
        {{"k_2", "k_0"}, {{"k", {1, 1, 0}}}},
        {{"a_0", "a_0"}, {{"a", {1}}}}, // slot 0 is reachable through no bank
        {{"a_b_2", "_3", "x_", "plain"}, {{"a_b", {0, 0, 0}}, {"", {1, 1, 1, 1}}, {"x_", {2}}, {"plain", {3}}}},
        {{"A_0", "a_1"}, {{"A", {0}}, {"a", {1, 1}}}}, // case matters
    };
    for (const Case& c : cases) {
        std::vector<ProgramTable::Entry> entries;
        for (const std::string& n : c.names) entries.push_back({n, hex, ""});
        const ProgramTable table(entries);
        FXCorePlugin p(nullptr, table.records(), table.count());
        EXPECT_EQ(banksOf(p), c.banks) << c.names.front();
        EXPECT_EQ(p.banks.capacity(), size_t(table.count()) + 1);
    }
}

TEST(Banks, AProgramThatFailsToLoadLeavesItsSlotEmptyButKeepsItsNames) {
    const ProgramTable table(
        {{"bad_0", fxtest::kBrokenHex, "NAME Broken\nPOT0 Knob"}, {"good_0", fxtest::probeHex(), ""}});
    FXCorePlugin p(nullptr, table.records(), table.count());
    EXPECT_EQ(p.programs[0], nullptr);
    EXPECT_NE(p.programs[1], nullptr);
    EXPECT_EQ(p.programName(0), "");
    EXPECT_TRUE(p.controlNames[0].parsed);
    EXPECT_EQ(p.controlNames[0].title, "Broken");
    EXPECT_EQ(banksOf(p), (std::vector<std::pair<std::string, Modes>>{{"good", {1}}}));
}

TEST(Banks, DefaultBankSelection) {
    const std::string hex = fxtest::probeHex();
    struct Case {
        std::vector<std::string> names;
        double program;
        int active;
    };
    const Case cases[] = {
        {{"other", "passthrough", "dw-solvey-classic_1"}, 2, 2},
        {{"other", "passthrough_1"}, 1, 1},
        {{"other", "Passthrough"}, 0, 0}, // exact names only
        {{"z_3", "dw-solvey-classic_2", "dw-solvey-classic_1"}, 1, 2},
    };
    for (const Case& c : cases) {
        std::vector<ProgramTable::Entry> entries;
        for (const std::string& n : c.names) entries.push_back({n, hex, ""});
        const ProgramTable table(entries);
        FXCorePlugin p(nullptr, table.records(), table.count());
        EXPECT_EQ(p.paramValue(kParamProgram), c.program) << c.names[1];
        EXPECT_EQ(p.paramValue(kParamMode), 0.0);
        EXPECT_EQ(p.activeProgram.load(), c.active) << c.names[1];
    }
}

TEST(Banks, WithoutAnyProgramThereAreNoBanksAndTheOutputIsSilent) {
    fxhost::HostContext host;
    const ProgramTable table({{"bad", fxtest::kBrokenHex, ""}});
    FXCorePlugin p(host.clapHost(), table.records(), table.count());
    EXPECT_TRUE(p.banks.empty());
    EXPECT_EQ(p.resolveProgramIndex(), 0);
    p.activate(48000, 1, 64);
    fxhost::AudioBlock block(64);
    block.input(0).assign(64, 0.5f);
    block.fillOutputs(7.0f);
    EXPECT_EQ(fxtest::runBlock(p, block, 64), CLAP_PROCESS_CONTINUE);
    for (float s : block.output(0)) EXPECT_EQ(s, 0.0f);
    for (float s : block.output(1)) EXPECT_EQ(s, 0.0f);
    // The empty slot was recorded and published; it shows the host what it
    // was shown from the start, so nothing is asked of the host.
    EXPECT_EQ(p.appliedProgram, 0);
    EXPECT_EQ(p.activeProgram.load(), 0);
    fxtest::runBlock(p, block, 64);
    EXPECT_EQ(host.callbackRequests, 0);
}

TEST(Banks, SelectionRoundsHalvesAwayAndClampsModes) {
    const std::string hex = fxtest::probeHex();
    const ProgramTable table({{"a_0", hex, ""}, {"a_1", hex, ""}, {"b_0", hex, ""}, {"b_1", hex, ""}});
    FXCorePlugin p(nullptr, table.records(), table.count());
    struct Case {
        double program;
        double mode;
        int slot;
    };
    const Case cases[] = {
        {0, 0, 0},   {0, 1, 1}, {0.5, 0, 2}, {0.49, 0, 0}, {1, 1, 3},   {1, 7, 3},
        {1, 1.5, 3}, {9, 0, 2}, {-3, 0, 0},  {0, -1, 0},   {NAN, 1, 1}, {1, NAN, 2},
    };
    for (const Case& c : cases) {
        p.paramValues[13].store(c.program); // straight stores: NaN and out-of-range values too
        p.paramValues[15].store(c.mode);
        EXPECT_EQ(p.resolveProgramIndex(), c.slot) << c.program << " " << c.mode;
    }
}

// Two modes whose control names differ, so that the host is asked to read
// the parameters again when the mode changes.
struct CheckHarness {
    fxhost::HostContext host;
    ProgramTable table{{{"p_0", fxtest::probeHex(), "TITLE Zero\nPOT0 Level\n"},
                        {"p_1", fxtest::swapHex(), "TITLE One\nPOT0 Level\n"}}};
    FXCorePlugin plugin{host.clapHost(), table.records(), table.count()};
    fxhost::AudioBlock block{32};
    void run() { fxtest::runBlock(plugin, block, 32); }
};

// Applying a program resets the engine from its presets (the sample counter
// starts again); a block that applies nothing lets it run on.
TEST(Banks, FirstBlockAndFirstBlockAfterEachActivateApplyTheProgram) {
    CheckHarness h;
    h.plugin.activate(48000, 1, 32);
    h.run();
    EXPECT_TRUE(h.plugin.core.programLoaded);
    EXPECT_EQ(h.plugin.core.sampleCounter, 32);
    h.run();
    EXPECT_EQ(h.plugin.core.sampleCounter, 64);

    h.plugin.activate(48000, 1, 32);
    h.run();
    EXPECT_EQ(h.plugin.core.sampleCounter, 32);
    h.run();
    EXPECT_EQ(h.plugin.core.sampleCounter, 64);
    // The same program again shows the host nothing new: nothing is asked.
    EXPECT_EQ(h.host.callbackRequests, 0);

    // A mode change applies the other program, whose names differ.
    h.plugin.setParamFromGui(kParamMode, 1);
    h.run();
    EXPECT_EQ(h.plugin.core.sampleCounter, 32);
    EXPECT_EQ(h.host.callbackRequests, 1);
    EXPECT_EQ(h.plugin.activeProgram.load(), 1);
}

TEST(Banks, MainThreadCallbackRescansOnceAfterAChange) {
    CheckHarness h;
    h.plugin.onMainThread();
    EXPECT_TRUE(h.host.rescans.empty());
    EXPECT_TRUE(h.host.extensionQueries.empty()); // nothing asked of the host

    h.plugin.activate(48000, 1, 32);
    h.run();
    EXPECT_FALSE(h.plugin.rescanPending.load());
    h.plugin.setParamFromGui(kParamMode, 1);
    h.run();
    EXPECT_TRUE(h.plugin.rescanPending.load());
    h.plugin.onMainThread();
    EXPECT_EQ(h.host.rescans, std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO});
    EXPECT_FALSE(h.plugin.rescanPending.load());
    h.plugin.onMainThread();
    EXPECT_EQ(h.host.rescans.size(), 1u);

    // A host without "clap.params" drops the request; the flag is cleared.
    h.host.offerParams = false;
    h.plugin.setParamFromGui(kParamMode, 0);
    h.run();
    EXPECT_EQ(h.host.callbackRequests, 2);
    h.plugin.onMainThread();
    EXPECT_FALSE(h.plugin.rescanPending.load());
    EXPECT_EQ(h.host.rescans.size(), 1u);
}

TEST(Banks, NullHostStillAppliesPrograms) {
    const ProgramTable table({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    FXCorePlugin p(nullptr, table.records(), table.count());
    p.activate(48000, 1, 16);
    fxhost::AudioBlock block(16);
    block.input(0).assign(16, 0.25f);
    block.input(1).assign(16, -0.5f);
    p.setParamFromGui(kParamMode, 1);
    fxtest::runBlock(p, block, 16);
    EXPECT_EQ(p.activeProgram.load(), 1);
    EXPECT_EQ(block.output(0)[15], -0.5f); // the swap program runs
    EXPECT_EQ(block.output(1)[15], 0.25f);
    p.onMainThread(); // only clears the flag
    EXPECT_FALSE(p.rescanPending.load());
}

TEST(Banks, ActivateStoresTheRateOrFallsBackTo48000) {
    struct Case {
        double given;
        double stored;
    };
    const Case cases[] = {{44100, 44100}, {96000, 96000}, {0, 48000}, {-1, 48000}, {NAN, 48000}, {INFINITY, 48000}};
    for (const Case& c : cases) {
        FXCorePlugin p(nullptr);
        EXPECT_TRUE(p.activate(c.given, 1, 512));
        EXPECT_EQ(p.sampleRate, c.stored) << c.given;
        EXPECT_EQ(p.core.sampleRate, c.stored) << c.given;
    }
}

TEST(Banks, TwoCustomLoadsAppendLoadedOnceAndApplyEachTime) {
    CheckHarness h;
    h.plugin.activate(48000, 1, 32);
    h.run();
    std::string error = "untouched";
    h.plugin.setParamFromGui(kParamMode, 1);
    ASSERT_TRUE(h.plugin.loadCustomHex(fxtest::probeHex(), "first", error));
    EXPECT_EQ(error, "untouched");
    const fxcore::FXCoreProgram* first = h.plugin.programs[2].get();
    EXPECT_EQ(h.plugin.programName(2), "first");
    EXPECT_EQ(h.plugin.customName, "first");
    EXPECT_EQ(h.plugin.customHex, fxtest::probeHex());
    EXPECT_EQ(h.plugin.customGeneration.load(), 1);
    EXPECT_EQ(h.plugin.paramValue(kParamProgram), 1.0);
    EXPECT_EQ(h.plugin.paramValue(kParamMode), 0.0);
    h.run();
    EXPECT_EQ(h.plugin.activeProgram.load(), 2);
    EXPECT_EQ(h.host.callbackRequests, 1); // names unlike the first mode's

    ASSERT_TRUE(h.plugin.loadCustomHex(fxtest::swapHex(), "second", error));
    EXPECT_NE(h.plugin.programs[2].get(), first);
    EXPECT_EQ(h.plugin.customGeneration.load(), 2);
    EXPECT_EQ(banksOf(h.plugin), (std::vector<std::pair<std::string, Modes>>{{"p", {0, 1}}, {"(loaded)", {2}}}));
    h.block.input(0).assign(32, 0.25f);
    h.run();
    EXPECT_EQ(h.block.output(1)[31], 0.25f); // same slot, new generation: the second program runs
    EXPECT_EQ(h.host.callbackRequests, 1);   // and shows the host what the first showed
    EXPECT_EQ(h.plugin.handover.publishedBanks().data(), h.plugin.banks.data());
}

TEST(Banks, AFailedCustomLoadChangesNothing) {
    CheckHarness h;
    h.plugin.setParamFromGui(kParamMode, 1);
    std::string error;
    EXPECT_FALSE(h.plugin.loadCustomHex(fxtest::kBrokenHex, "broken", error));
    fxcore::FXCoreProgram reference;
    EXPECT_EQ(error, reference.loadFromText(fxtest::kBrokenHex).error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(h.plugin.paramValue(kParamProgram), 0.0);
    EXPECT_EQ(h.plugin.paramValue(kParamMode), 1.0);
    EXPECT_EQ(h.plugin.banks.size(), 1u);
    EXPECT_EQ(h.plugin.customGeneration.load(), 0);
    EXPECT_EQ(h.plugin.programs[2], nullptr);
    EXPECT_EQ(h.plugin.customName, "");
    EXPECT_EQ(h.plugin.programName(2), "(no custom program)");
}

TEST(Banks, ResetRestartsTheEngineAndCancelsPanelPressesButNotMidiPulses) {
    fxtest::ProbePlugin probe(48000);
    FXCorePlugin& p = *probe.plugin;
    fxhost::AudioBlock block(64);
    fxhost::InputEvents in;
    in.controlChange(0, 115, 127); // a MIDI pulse of SW0
    fxtest::runBlock(p, block, 64, &in);
    p.triggerSwitch(1);
    fxtest::runBlock(p, block, 64); // the panel press of SW1 runs
    ASSERT_GT(p.panelPulseCountdown[1], 0);
    const int32_t pulseLeft = p.midiPulseCountdown[0];
    ASSERT_GT(pulseLeft, 0);

    p.reset();
    EXPECT_EQ(p.panelPulseCountdown[1], 0);
    EXPECT_EQ(p.midiPulseCountdown[0], pulseLeft);
    EXPECT_EQ(p.paramValue(kParamSw0), 1.0);
    EXPECT_TRUE(p.core.programLoaded);
    EXPECT_EQ(p.core.sampleCounter, 0);
    fxtest::runBlock(p, block, 64);
    const int pins = fxtest::pinsFromSample(block.output(0)[0]);
    EXPECT_EQ(pins & 0x01, 0); // SW0 still held by the pulse
    EXPECT_EQ(pins & 0x02, 2); // SW1's press was cancelled

    // The pulse runs to its end: 5760 frames from its arming.
    fxhost::OutputEvents out;
    for (int b = 3; b < 5760 / 64 + 1; ++b) fxtest::runBlock(p, block, 64, nullptr, &out);
    EXPECT_EQ(out.paramChanges(), (std::vector<fxhost::OutputEvents::ParamChange>{{kParamSw0, 0.0}}));
    EXPECT_EQ(p.midiPulseCountdown[0], 0);
}

} // namespace
