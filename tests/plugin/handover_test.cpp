// The hand-over from the main thread to the audio thread: a custom program
// replaced while the audio thread may be applying it, the bank list that
// never moves, and re-apply requests that are never lost.
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

namespace {

using namespace fxcoreplug;

// Each parameter value is one lock-free atomic double, so a reader on either
// thread sees a value some writer stored, never a torn one.
TEST(Handover, ParameterValuesAreWholeAtomicDoubles) {
    FXCorePlugin p(nullptr);
    static_assert(std::is_same_v<decltype(p.paramValues)::value_type, std::atomic<double>>);
    static_assert(std::atomic<double>::is_always_lock_free);
    EXPECT_EQ(p.paramValues.size(), 18u);
    EXPECT_EQ(p.slotFor(kParamPot0), &p.paramValues[0]);
}

TEST(Handover, ARetiredProgramWaitsWhileTheAudioThreadHoldsIt) {
    fxtest::ProbePlugin probe;
    FXCorePlugin& p = *probe.plugin;
    std::string error;
    ASSERT_TRUE(p.loadCustomHex(fxtest::probeHex(), "one", error));
    const fxcore::FXCoreProgram* first = p.programs[1].get();

    // The audio thread is applying the first program when the second lands.
    EXPECT_EQ(p.pinProgram(1), first);
    ASSERT_TRUE(p.loadCustomHex(fxtest::swapHex(), "two", error));
    EXPECT_NE(p.programs[1].get(), first);
    ASSERT_EQ(p.handover.retiredCount(), 1u);
    EXPECT_EQ(first->name, "one"); // still whole (AddressSanitizer would stop a read of freed memory)

    p.unpinProgram();
    p.onMainThread(); // a later main-thread call frees it
    EXPECT_EQ(p.handover.retiredCount(), 0u);
    EXPECT_EQ(p.pinProgram(1), p.programs[1].get()); // the audio thread now gets the second
    p.unpinProgram();

    // Not announced: freed at once.
    ASSERT_TRUE(p.loadCustomHex(fxtest::probeHex(), "three", error));
    EXPECT_EQ(p.handover.retiredCount(), 0u);

    // Still announced at destruction: the destructor frees it (the leak
    // checker would complain otherwise).
    p.pinProgram(1);
    ASSERT_TRUE(p.loadCustomHex(fxtest::swapHex(), "four", error));
    EXPECT_EQ(p.handover.retiredCount(), 1u);
}

TEST(Handover, PinningOtherSlots) {
    fxtest::ProbePlugin probe;
    FXCorePlugin& p = *probe.plugin;
    EXPECT_EQ(p.pinProgram(0), p.programs[0].get());
    EXPECT_EQ(p.pinProgram(1), nullptr); // the empty custom slot
    EXPECT_EQ(p.pinProgram(2), nullptr);
    EXPECT_EQ(p.pinProgram(-1), nullptr);
    p.unpinProgram();
    // Nothing is held any more: a replaced custom program is freed at once.
    std::string error;
    ASSERT_TRUE(p.loadCustomHex(fxtest::probeHex(), "one", error));
    EXPECT_EQ(p.pinProgram(1), p.programs[1].get());
    p.unpinProgram();
    ASSERT_TRUE(p.loadCustomHex(fxtest::swapHex(), "two", error));
    EXPECT_EQ(p.handover.retiredCount(), 0u);
}

TEST(Handover, TheBankListNeverMoves) {
    FXCorePlugin p(nullptr);
    const FXCorePlugin::Bank* table = p.banks.data();
    EXPECT_EQ(p.handover.publishedBanks().data(), table);
    EXPECT_EQ(p.banks.capacity(), size_t(kEmbeddedProgramCount) + 1);
    EXPECT_EQ(p.handover.publishedBanks().size(), 1u);
    std::string error;
    ASSERT_TRUE(p.loadCustomHex(fxtest::probeHex(), "x", error));
    EXPECT_EQ(p.banks.data(), table);
    EXPECT_EQ(p.handover.publishedBanks().data(), table);
    EXPECT_EQ(p.handover.publishedBanks().size(), 2u);
    // No room is left: a further bank is refused rather than moving the list.
    while (p.banks.size() < p.banks.capacity()) p.handover.appendBank(p.banks, {"filler", {0}});
    EXPECT_EQ(p.handover.appendBank(p.banks, {"one too many", {0}}), -1);
    EXPECT_EQ(p.banks.data(), table);
}

// Counts applications by the engine's sample counter, which an application
// resets.
TEST(Handover, AReapplyRequestIsNeverLost) {
    fxtest::ProbePlugin probe(48000);
    FXCorePlugin& p = *probe.plugin;
    const auto applied = [&] {
        p.core.sampleCounter = 77;
        p.applyProgramIfChanged();
        return p.core.sampleCounter == 0;
    };
    EXPECT_TRUE(applied());
    EXPECT_FALSE(applied());
    p.handover.requestReapply();
    p.handover.requestReapply();
    EXPECT_TRUE(applied()); // both requests served by one application
    EXPECT_FALSE(applied());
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
    std::string error;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(p.loadCustomHex(hexes[i % 2], "custom", error));
        p.setParamFromGui(kParamProgram, double(i % 2));
        p.setParamFromGui(kParamMode, double(i % 3 == 0));
        if (host.callbackPending.exchange(false)) p.onMainThread();
        p.handover.requestReapply();
    }
    // Let the audio thread see the last state.
    const int seen = blocks.load();
    while (blocks.load() < seen + 2) std::this_thread::yield();
    stop = true;
    audio.join();

    // The next block runs what the last writes select.
    p.setParamFromGui(kParamProgram, 1); // "(loaded)", the swap program (i = 299)
    fxhost::AudioBlock block(8);
    block.input(0).assign(8, 0.25f);
    block.input(1).assign(8, -0.5f);
    fxtest::runBlock(p, block, 8);
    EXPECT_EQ(p.activeProgram.load(), 2);
    EXPECT_EQ(block.output(0)[7], -0.5f);
    p.onMainThread();
    EXPECT_EQ(p.handover.retiredCount(), 0u);
}

} // namespace
