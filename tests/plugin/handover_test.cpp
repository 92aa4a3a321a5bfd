// The hand-over from the main thread to the audio thread in the plug-in: a
// custom program replaced while the audio thread may be applying it, banks
// added and selections changed while it processes. The hand-over class has
// tests of its own (program_handover_test.cpp).
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

namespace {

using namespace fxcoreplug;

// A custom program replaced on the main thread between blocks: freed at once,
// as no block holds it, while the engine keeps running the copy it was given.
// (A program the audio thread holds: program_handover_test.cpp.)
TEST(Handover, ReplacedProgramsAreFreedOnTheMainThread) {
    fxtest::ProbePlugin probe;
    FXCorePlugin& p = *probe.plugin;
    const ProgramSelector& programs = p.programSelector();
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::probeHex(), "one"));
    fxhost::AudioBlock block(8);
    fxtest::runBlock(p, block, 8);
    EXPECT_TRUE(fxtest::engineRuns(p, 1));
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::swapHex(), "two"));
    EXPECT_EQ(programs.retiredPrograms(), 0u);
    fxtest::runBlock(p, block, 8);
    EXPECT_TRUE(fxtest::engineRuns(p, 1));
    p.onMainThread();
    EXPECT_EQ(programs.retiredPrograms(), 0u);
}

// The audio thread processes without pause while the main thread keeps
// loading custom programs, switching banks and modes and serving callbacks.
// Under AddressSanitizer a freed program or a moved bank read by the audio
// thread would stop the test.
TEST(Handover, LoadingWhileProcessing) {
    fxhost::HostContext host;
    fxtest::ProgramTable table({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    FXCorePlugin p(host.clapHost(), table.records(), table.count());
    p.activate(48000, 1, 64);
    const std::string hexes[2] = {fxtest::probeHex(), fxtest::swapHex()};

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        fxhost::AudioBlock block(64);
        block.input(0).assign(64, 0.25f);
        block.input(1).assign(64, -0.5f);
        while (!stop.load()) {
            fxtest::runBlock(p, block, 64);
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(fxtest::loadCustomProgram(p, hexes[i % 2], "custom"));
        p.parameters().set(kParamProgram, double(i % 2));
        p.parameters().set(kParamMode, double(i % 3 == 0));
        if (host.callbackPending.exchange(false)) p.onMainThread();
        p.programSelector().requestReapply();
    }
    // Let the audio thread see the last state.
    const int seen = blocks.load();
    while (blocks.load() < seen + 2) std::this_thread::yield();
    stop = true;
    audio.join();

    // The next block runs what the last writes select.
    p.parameters().set(kParamProgram, 1); // "(loaded)", the swap program (i = 299)
    fxhost::AudioBlock block(8);
    block.input(0).assign(8, 0.25f);
    block.input(1).assign(8, -0.5f);
    fxtest::runBlock(p, block, 8);
    EXPECT_EQ(p.activeSlot(), 2);
    EXPECT_EQ(block.output(0)[7], -0.5f);
    p.onMainThread();
    EXPECT_EQ(p.programSelector().retiredPrograms(), 0u);
}

} // namespace
