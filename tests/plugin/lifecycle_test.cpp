// The plug-in's life around its program: the check at the start of each
// block and after activation, the main-thread callback, custom programs
// reaching the audio, reset and the sample rate.
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fxcoreplug::FXCorePlugin;
using fxcoreplug::kParamMode;
using fxcoreplug::kParamProgram;
using fxcoreplug::kParamSw0;
using fxtest::ProgramTable;

TEST(Lifecycle, WithoutAnyProgramThereAreNoBanksAndTheOutputIsSilent) {
    fxhost::HostContext host;
    const ProgramTable table({{"bad", fxtest::kBrokenHex, ""}});
    FXCorePlugin p(host.clapHost(), table.records(), table.count());
    EXPECT_TRUE(p.programSelector().banks().empty());
    EXPECT_EQ(p.programApplier().resolveSlot(), 0);
    p.activate(48000, 1, 64);
    fxhost::AudioBlock block(64);
    block.input(0).assign(64, 0.5f);
    block.fillOutputs(7.0f);
    EXPECT_EQ(fxtest::runBlock(p, block, 64), CLAP_PROCESS_CONTINUE);
    for (float s : block.output(0)) EXPECT_EQ(s, 0.0f);
    for (float s : block.output(1)) EXPECT_EQ(s, 0.0f);
    // The empty slot was recorded and published; it shows the host what it
    // was shown from the start, so nothing is asked of the host.
    EXPECT_EQ(p.activeSlot(), 0);
    fxtest::runBlock(p, block, 64);
    EXPECT_EQ(host.callbackRequests, 0);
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
TEST(Lifecycle, FirstBlockAndFirstBlockAfterEachActivateApplyTheProgram) {
    CheckHarness h;
    h.plugin.activate(48000, 1, 32);
    h.run();
    EXPECT_TRUE(h.plugin.engine().programLoaded);
    EXPECT_EQ(h.plugin.engine().sampleCounter, 32);
    h.run();
    EXPECT_EQ(h.plugin.engine().sampleCounter, 64);

    h.plugin.activate(48000, 1, 32);
    h.run();
    EXPECT_EQ(h.plugin.engine().sampleCounter, 32);
    h.run();
    EXPECT_EQ(h.plugin.engine().sampleCounter, 64);
    // The same program again shows the host nothing new: nothing is asked.
    EXPECT_EQ(h.host.callbackRequests, 0);

    // A mode change applies the other program, whose names differ.
    h.plugin.parameters().set(kParamMode, 1);
    h.run();
    EXPECT_EQ(h.plugin.engine().sampleCounter, 32);
    EXPECT_EQ(h.host.callbackRequests, 1);
    EXPECT_EQ(h.plugin.activeSlot(), 1);
}

TEST(Lifecycle, MainThreadCallbackRescansOnceAfterAChange) {
    CheckHarness h;
    h.plugin.onMainThread();
    EXPECT_TRUE(h.host.rescans.empty());
    EXPECT_TRUE(h.host.extensionQueries.empty()); // nothing asked of the host

    h.plugin.activate(48000, 1, 32);
    h.run();
    EXPECT_FALSE(h.plugin.paramsShown().rescanPending());
    h.plugin.parameters().set(kParamMode, 1);
    h.run();
    EXPECT_TRUE(h.plugin.paramsShown().rescanPending());
    h.plugin.onMainThread();
    EXPECT_EQ(h.host.rescans, std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO});
    EXPECT_FALSE(h.plugin.paramsShown().rescanPending());
    h.plugin.onMainThread();
    EXPECT_EQ(h.host.rescans.size(), 1u);

    // A host without "clap.params" drops the request; the flag is cleared.
    h.host.offerParams = false;
    h.plugin.parameters().set(kParamMode, 0);
    h.run();
    EXPECT_EQ(h.host.callbackRequests, 2);
    h.plugin.onMainThread();
    EXPECT_FALSE(h.plugin.paramsShown().rescanPending());
    EXPECT_EQ(h.host.rescans.size(), 1u);
}

TEST(Lifecycle, NullHostStillAppliesPrograms) {
    const ProgramTable table({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    FXCorePlugin p(nullptr, table.records(), table.count());
    p.activate(48000, 1, 16);
    fxhost::AudioBlock block(16);
    block.input(0).assign(16, 0.25f);
    block.input(1).assign(16, -0.5f);
    p.parameters().set(kParamMode, 1);
    fxtest::runBlock(p, block, 16);
    EXPECT_EQ(p.activeSlot(), 1);
    EXPECT_EQ(block.output(0)[15], -0.5f); // the swap program runs
    EXPECT_EQ(block.output(1)[15], 0.25f);
    p.onMainThread(); // only clears the flag
    EXPECT_FALSE(p.paramsShown().rescanPending());
}

TEST(Lifecycle, ActivateStoresTheRateOrFallsBackTo48000) {
    struct Case {
        double given;
        double stored;
    };
    const Case cases[] = {{44100, 44100}, {96000, 96000}, {0, 48000}, {-1, 48000}, {NAN, 48000}, {INFINITY, 48000}};
    for (const Case& c : cases) {
        FXCorePlugin p(nullptr);
        EXPECT_TRUE(p.activate(c.given, 1, 512));
        EXPECT_EQ(p.sampleRate(), c.stored) << c.given;
        EXPECT_EQ(p.engine().sampleRate, c.stored) << c.given;
    }
}

// A custom program reaches the audio at the next block, and a second one
// in its place too; the host hears of the first only, whose names differ.
TEST(Lifecycle, CustomProgramsReachTheNextBlock) {
    CheckHarness h;
    h.plugin.activate(48000, 1, 32);
    h.run();
    ASSERT_TRUE(fxtest::loadCustomProgram(h.plugin, fxtest::probeHex(), "first"));
    h.run();
    EXPECT_EQ(h.plugin.activeSlot(), 2);
    EXPECT_TRUE(fxtest::engineRuns(h.plugin, 2));
    EXPECT_EQ(h.host.callbackRequests, 1); // names unlike the first mode's

    ASSERT_TRUE(fxtest::loadCustomProgram(h.plugin, fxtest::swapHex(), "second"));
    h.block.input(0).assign(32, 0.25f);
    h.run();
    EXPECT_EQ(h.block.output(1)[31], 0.25f); // same slot, applied afresh: the second program runs
    EXPECT_EQ(h.host.callbackRequests, 1);   // and shows the host what the first showed
}

TEST(Lifecycle, ResetRestartsTheEngineAndCancelsPanelPressesButNotMidiPulses) {
    fxtest::ProbePlugin probe(48000);
    FXCorePlugin& p = *probe.plugin;
    fxhost::AudioBlock block(64);
    fxhost::InputEvents in;
    in.controlChange(0, 115, 127); // a MIDI pulse of SW0
    fxtest::runBlock(p, block, 64, &in);
    p.triggerSwitch(1);
    fxtest::runBlock(p, block, 64); // the panel press of SW1 runs
    ASSERT_GT(p.switchPulses().panelPressLeft(1), 0);
    const int32_t pulseLeft = p.switchPulses().midiPulseLeft(0);
    ASSERT_GT(pulseLeft, 0);

    p.reset();
    EXPECT_EQ(p.switchPulses().panelPressLeft(1), 0);
    EXPECT_EQ(p.switchPulses().midiPulseLeft(0), pulseLeft);
    EXPECT_EQ(p.paramValue(kParamSw0), 1.0);
    EXPECT_TRUE(p.engine().programLoaded);
    EXPECT_EQ(p.engine().sampleCounter, 0);
    fxtest::runBlock(p, block, 64);
    const int pins = fxtest::pinsFromSample(block.output(0)[0]);
    EXPECT_EQ(pins & 0x01, 0); // SW0 still held by the pulse
    EXPECT_EQ(pins & 0x02, 2); // SW1's press was cancelled

    // The pulse runs to its end: 5760 frames from its arming.
    fxhost::OutputEvents out;
    for (int b = 3; b < 5760 / 64 + 1; ++b) fxtest::runBlock(p, block, 64, nullptr, &out);
    EXPECT_EQ(out.paramChanges(), (std::vector<fxhost::OutputEvents::ParamChange>{{kParamSw0, 0.0}}));
    EXPECT_EQ(p.switchPulses().midiPulseLeft(0), 0);
}

} // namespace
