// When the host is asked to read the parameter information again: only when
// what it was shown (names, modules, hidden flags, "Mode"'s visibility)
// differs from what the running program and bank show. A host may rebuild
// its parameters on a rescan and reset them to their defaults, so applying
// the same program again (after construction, activation, a state load) or
// switching between programs that show the same parameters must ask nothing.
// Driven through the CLAP ABI by the test host.
#include "PluginTestSupport.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

namespace {

using namespace fxcoreplug;
using fxhost::AudioBlock;
using fxhost::InputEvents;
using fxtest::HostedPlugin;
using Rescans = std::vector<clap_param_rescan_flags>;

const Rescans kOneRescan = {CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO};

// Bank "a" (slots 0..4) of modes that differ from mode 0 in one thing each,
// or not at all; bank "b" (slot 5), one mode with mode 0's names; bank "c"
// (slots 6, 7), two modes with mode 0's names. The custom slot is 8.
const char* const kNames = "TITLE Pedal\nPOT0 Level\nSW0 Boost\n";
std::vector<fxtest::ProgramTable::Entry> rescanTable() {
    const std::string hex = fxtest::probeHex();
    return {
        {"a_0", hex, kNames},
        {"a_1", hex, kNames},
        {"a_2", hex, "TITLE Pedal\nPOT0 Tone\nSW0 Boost\n"},           // a pot's name
        {"a_3", hex, "TITLE Pedal\nPOT0 Level\nSW0 Boost\nSW1 SW1\n"}, // "SW1" shown, same name
        {"a_4", hex, "TITLE Other\nPOT0 Level\nSW0 Boost\n"},          // the module
        {"b", hex, kNames},
        {"c_0", hex, kNames},
        {"c_1", hex, kNames},
    };
}
constexpr int kCustomSlot = 8;

struct Hosted : HostedPlugin {
    Hosted() : HostedPlugin(rescanTable()) {}

    // One block, with the selection changed at its frame 5 when asked.
    void run(std::optional<double> program = {}, std::optional<double> mode = {}) {
        InputEvents in;
        if (program) in.paramValue(5, kParamProgram, *program);
        if (mode) in.paramValue(5, kParamMode, *mode);
        AudioBlock block(32);
        (*this)->process(block.process(32, in.list(), nullptr));
    }
    // The host serves the main-thread callback when one was asked for.
    void callback() { (*this)->serviceCallback(); }

    bool load(const std::vector<uint8_t>& blob) {
        fxhost::MemoryIStream in(blob);
        return (*this)->loadState(in);
    }
};

TEST(Rescan, TheProgramRunningFromTheStartAsksNothing) {
    Hosted p;
    ASSERT_TRUE(p->activate(48000, 1, 32));
    ASSERT_TRUE(p->startProcessing());
    p.run();
    p.callback();
    EXPECT_TRUE(p.object->engine().programLoaded);
    EXPECT_EQ(p.host.callbackRequests, 0);

    // Deactivated and activated again: applied afresh, nothing asked.
    p.run();
    EXPECT_EQ(p.object->engine().sampleCounter, 64);
    p->deactivate();
    ASSERT_TRUE(p->activate(44100, 1, 32));
    p.run();
    p.callback();
    EXPECT_EQ(p.object->engine().sampleCounter, 32);
    p->reset();
    p.run();
    p.callback();

    // A state load that restores the bank and mode running: nothing either.
    ASSERT_TRUE(p.load(fxtest::savedState(*p.instance)));
    p.run();
    p.callback();
    EXPECT_EQ(p.object->engine().sampleCounter, 32); // applied afresh
    EXPECT_EQ(p.host.callbackRequests, 0);
    EXPECT_TRUE(p.host.rescans.empty());

    // A state load of another mode whose names differ: one rescan, and the
    // host then reads the new names.
    ASSERT_TRUE(p.load(fxtest::StateBlob::make(2, {{kParamMode, 2}}, "", "", "a").data()));
    p.run();
    p.callback();
    EXPECT_EQ(p.host.rescans, kOneRescan);
    EXPECT_STREQ(p->paramInfoById(kParamPot0)->name, "Tone");
    p.run();
    p.callback();
    EXPECT_EQ(p.host.rescans, kOneRescan);
}

// From bank "a" in mode 0, one block changes the selection.
TEST(Rescan, OnlyWhatTheHostIsShownDifferentlyAsks) {
    struct Case {
        const char* what;
        double program, mode;
        int slot;
        Rescans rescans;
    };
    const Case cases[] = {
        {"another mode with the same names", 0, 1, 1, {}},
        {"another mode whose pot is named otherwise", 0, 2, 2, kOneRescan},
        {"another mode that shows one more switch", 0, 3, 3, kOneRescan},
        {"another mode with another module", 0, 4, 4, kOneRescan},
        {"a bank of one mode: \"Mode\" hidden", 1, 0, 5, kOneRescan},
        {"another bank of two modes with the same names", 2, 1, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hosted p;
        ASSERT_TRUE(p->activate(48000, 1, 32));
        p.run();
        p.callback();
        p.run(c.program, c.mode);
        EXPECT_EQ(p.object->activeSlot(), c.slot);
        // Nothing shown differently: not even the callback is asked for.
        EXPECT_EQ(p.host.callbackRequests, c.rescans.empty() ? 0 : 1);
        p.callback();
        EXPECT_EQ(p.host.rescans, c.rescans);
        p.run();
        p.callback();
        EXPECT_EQ(p.host.rescans, c.rescans);
    }
}

// Changes that come before the host serves the callback: only where they
// end counts against what the host was shown.
TEST(Rescan, ChangesBeforeTheCallbackCountWhereTheyEnd) {
    struct Case {
        const char* what;
        std::vector<double> modes; // one block each, then the callback
        Rescans rescans;
    };
    const Case cases[] = {
        {"there and back", {2, 0}, {}},
        {"there, on and back", {2, 4, 0}, {}},
        {"there and on", {2, 4}, kOneRescan},
        {"there and on to the same names", {2, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hosted p;
        ASSERT_TRUE(p->activate(48000, 1, 32));
        for (double mode : c.modes) p.run({}, mode);
        p.callback();
        EXPECT_EQ(p.host.rescans, c.rescans);
    }
}

// A host that reads the new information itself (get_info) before the
// callback has seen it: no rescan. The same change not read is rescanned.
TEST(Rescan, WhatTheHostReadAlreadyAsksNothing) {
    for (const bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst);
        Hosted p;
        ASSERT_TRUE(p->activate(48000, 1, 32));
        p.run({}, 2);
        if (readFirst) {
            for (uint32_t i = 0; i < p->paramCount(); ++i) ASSERT_TRUE(p->paramInfo(i));
        }
        p.callback();
        EXPECT_EQ(p.host.rescans, readFirst ? Rescans{} : kOneRescan);
    }
}

// Custom programs through the state: the first one shows the default names
// (one rescan); replacing it shows the same again (none).
TEST(Rescan, ACustomProgramReplacedByAnother) {
    Hosted p;
    ASSERT_TRUE(p->activate(48000, 1, 32));
    p.run();
    ASSERT_TRUE(p.load(fxtest::StateBlob::make(2, {}, "one", fxtest::probeHex(), "(loaded)").data()));
    p.run();
    p.callback();
    EXPECT_EQ(p.object->activeSlot(), kCustomSlot);
    EXPECT_EQ(p.host.rescans, kOneRescan);
    EXPECT_STREQ(p->paramInfoById(kParamPot0)->name, "POT0");
    EXPECT_TRUE(p->paramInfoById(kParamMode)->flags & CLAP_PARAM_IS_HIDDEN);

    ASSERT_TRUE(p.load(fxtest::StateBlob::make(2, {}, "two", fxtest::swapHex(), "(loaded)").data()));
    p.run();
    p.callback();
    EXPECT_EQ(p.object->programSelector().customName(), "two");
    EXPECT_EQ(p.host.rescans, kOneRescan);
}

} // namespace
