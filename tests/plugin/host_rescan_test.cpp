// The pedal's own programs in hosts that answer a parameter rescan in their
// own ways, driven through the CLAP ABI by the test host:
//   - a host that rebuilds its parameters at their defaults on a rescan
//     without CLAP_PARAM_RESCAN_VALUES keeps every setting of an ECHO or MOD
//     session, and a mode change, because every rescan carries VALUES;
//   - a host that reads again what it is asked to is never left holding
//     parameter information other than what get_info gives, whatever order
//     state loads, blocks and callbacks come in.
#include "PluginTestSupport.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace fxcoreplug;
using fxhost::AudioBlock;
using fxhost::InputEvents;
using fxhost::RescanPolicy;
using fxtest::HostedPlugin;
using fxtest::StateBlob;
using Pairs = std::vector<std::pair<uint32_t, double>>;

constexpr double kShimmer = 0, kEcho = 1, kMod = 2;
constexpr const char* kShippedBank = "dw-solvey-vozavad";
constexpr uint32_t kReverb = kParamPot0, kDelay = kParamPot0 + 1;

struct Pedal : HostedPlugin {
    explicit Pedal(RescanPolicy policy) { host.rescanPolicy = policy; }

    void run(const InputEvents& in) {
        AudioBlock block(64);
        (*this)->process(block.process(64, in.list(), nullptr));
    }
    void run() { run(InputEvents{}); }
    // The host serves every main-thread callback the plug-in asks for.
    void callbacks() {
        while ((*this)->serviceCallback()) {}
    }
    bool load(const std::vector<uint8_t>& blob) {
        fxhost::MemoryIStream in(blob);
        return (*this)->loadState(in);
    }
    Pairs saved() { return StateBlob::pairsIn(fxtest::savedState(*instance)); }
};

// A session saved in `mode` with REVERB 0.8 and DELAY 0, set by the host's
// automation, on a host that keeps values.
std::vector<uint8_t> sessionSavedIn(double mode) {
    Pedal p(RescanPolicy::ReadAgain);
    EXPECT_TRUE(p->activate(48000, 1, 64));
    InputEvents in;
    in.paramValue(0, kParamMode, mode).paramValue(0, kReverb, 0.8).paramValue(0, kDelay, 0.0);
    p.run(in);
    p.callbacks();
    return fxtest::savedState(*p.instance);
}

double valueIn(const Pairs& pairs, uint32_t id) {
    for (const auto& [pairId, value] : pairs)
        if (pairId == id) return value;
    ADD_FAILURE() << "no pair for " << id;
    return -1.0;
}

// The test host plays its policy: without VALUES, every parameter goes back
// to its default, sent to the plug-in with the next block.
TEST(HostRescan, TheRebuildingHostResetsEveryParameterOnARescanWithoutValues) {
    Pedal p(RescanPolicy::RebuildAtDefaultsWithoutValues);
    ASSERT_TRUE(p.load(sessionSavedIn(kEcho)));
    ASSERT_TRUE(p->activate(48000, 1, 64));
    p->scanParams();
    p.host.rescanListener->onRescan(CLAP_PARAM_RESCAN_INFO);
    p.run();
    EXPECT_EQ(*p->paramValue(kParamMode), kShimmer);
    EXPECT_EQ(*p->paramValue(kReverb), 0.5);
    EXPECT_EQ(*p->paramValue(kDelay), 0.5);

    // With VALUES it reads them and keeps them.
    Pedal q(RescanPolicy::RebuildAtDefaultsWithoutValues);
    ASSERT_TRUE(q.load(sessionSavedIn(kEcho)));
    ASSERT_TRUE(q->activate(48000, 1, 64));
    q->scanParams();
    q.host.rescanListener->onRescan(CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_VALUES);
    q.run();
    EXPECT_EQ(*q->paramValue(kParamMode), kEcho);
    EXPECT_EQ(q->hostParams().known()[size_t(paramRow(kReverb))].value, 0.8);
}

// A session reopened in a host that rebuilds its parameters on a rescan
// without VALUES: ECHO and MOD show other modules than SHIMMER, whose names
// the host read when it added the plug-in, so the first block asks for a
// rescan; every value must come through it, and so must a mode change made
// by automation afterwards.
TEST(HostRescan, ARebuildingHostKeepsEverySettingOfAReopenedSession) {
    struct Case {
        const char* what;
        double savedMode;
        std::optional<double> changeTo; // a mode change during a later block
        double endMode;
    };
    const Case cases[] = {
        {"ECHO", kEcho, {}, kEcho},
        {"MOD", kMod, {}, kMod},
        {"ECHO, then MOD by automation", kEcho, kMod, kMod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> session = sessionSavedIn(c.savedMode);
        Pedal p(RescanPolicy::RebuildAtDefaultsWithoutValues);
        p->scanParams();
        ASSERT_TRUE(p.load(session));
        ASSERT_TRUE(p->activate(48000, 1, 64));
        ASSERT_TRUE(p->startProcessing());
        for (int i = 0; i < 4; ++i) p.run();
        p.callbacks();
        p.run();
        if (c.changeTo) {
            InputEvents in;
            in.paramValue(17, kParamMode, *c.changeTo);
            p.run(in);
            p.callbacks();
            p.run();
        }
        const size_t rescans = c.changeTo ? 2 : 1;
        EXPECT_EQ(p.host.rescans,
                  std::vector<clap_param_rescan_flags>(rescans, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO));

        Pairs expected = StateBlob::pairsIn(session);
        for (auto& [id, value] : expected)
            if (id == kParamMode) value = c.endMode;
        EXPECT_EQ(p.saved(), expected);
        EXPECT_EQ(valueIn(expected, kReverb), 0.8);
        EXPECT_EQ(valueIn(expected, kDelay), 0.0);
        EXPECT_EQ(p.object->activeSlot(), int(c.endMode));
        const std::string title = c.endMode == kEcho ? "(ECHO)" : "(MOD)";
        EXPECT_NE(std::string(p->paramInfoById(kReverb)->module).find(title), std::string::npos);
    }
}

// ---- One consistent view -------------------------------------------------

enum class Step {
    Block,       // one block of 64 frames
    Callback,    // the host serves the main-thread callbacks asked for
    LoadCustom,  // no pairs, embedded program 0's text as the custom program, bank "(loaded)"
    LoadShipped, // no pairs, no custom program, the shipped bank
    LoadLoaded,  // no pairs, no custom program, bank "(loaded)"
    LoadEcho,    // "Mode" ECHO, no custom program, the shipped bank
    LoadShimmer, // "Mode" SHIMMER, no custom program, the shipped bank
};

std::vector<uint8_t> blobFor(Step step) {
    switch (step) {
    case Step::LoadCustom: return StateBlob::make(2, {}, "custom", kEmbeddedPrograms[0].hexText, "(loaded)").data();
    case Step::LoadShipped: return StateBlob::make(2, {}, "", "", kShippedBank).data();
    case Step::LoadLoaded: return StateBlob::make(2, {}, "", "", "(loaded)").data();
    case Step::LoadEcho: return StateBlob::make(2, {{kParamMode, kEcho}}, "", "", kShippedBank).data();
    case Step::LoadShimmer: return StateBlob::make(2, {{kParamMode, kShimmer}}, "", "", kShippedBank).data();
    default: return {};
    }
}

// What get_info gives now, row by row, against what the host holds.
void expectHostHoldsWhatIsShown(Pedal& p) {
    const std::vector<fxhost::HostParams::Param>& known = p->hostParams().known();
    ASSERT_EQ(known.size(), size_t(kParamCount));
    for (uint32_t row = 0; row < uint32_t(kParamCount); ++row) {
        const std::optional<clap_param_info> now = p->paramInfo(row);
        ASSERT_TRUE(now);
        const clap_param_info& held = known[row].info;
        SCOPED_TRACE(held.name);
        EXPECT_STREQ(now->name, held.name);
        EXPECT_STREQ(now->module, held.module);
        EXPECT_EQ(now->flags, held.flags);
    }
}

// The rule: once the callbacks a block asked for have run (and whenever no
// callback is pending), what get_info gives equals what the host was last
// given. Checked after every step of sequences that go both ways between a
// bank that shows "Mode" and one that hides it.
TEST(HostRescan, TheHostIsNeverLeftHoldingOtherInformationThanGetInfoGives) {
    using enum Step;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"\"Mode\" hidden while the host holds it shown",
         {Block, LoadCustom, Block, LoadShipped, Callback, LoadLoaded, Block}},
        {"\"Mode\" shown while the host holds it hidden",
         {LoadCustom, Block, Callback, LoadShipped, Block, LoadLoaded, Callback, LoadShipped, Block}},
        {"a load undone before the block", {Block, LoadCustom, LoadShipped, Block, Callback, Block}},
        {"a custom program replaced before the callback",
         {LoadCustom, Block, LoadCustom, Callback, Block, Callback, LoadShipped, Block, Callback}},
        {"modes of the shipped bank around the callback",
         {LoadEcho, Block, LoadShimmer, Callback, LoadEcho, Block, Callback, LoadShimmer, Block}},
        {"custom, shipped, loaded, each with its block",
         {LoadCustom, Block, LoadShipped, Block, LoadLoaded, Block, LoadEcho, Block, Callback}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pedal p(RescanPolicy::ReadAgain);
        ASSERT_TRUE(p->activate(48000, 1, 64));
        ASSERT_TRUE(p->startProcessing());
        p->scanParams();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step step = c.steps[i];
            if (step == Block) {
                p.run();
            } else if (step == Callback) {
                p.callbacks();
            } else {
                ASSERT_TRUE(p.load(blobFor(step)));
            }
            if (!p.host.callbackPending.load()) expectHostHoldsWhatIsShown(p);
        }
        p.callbacks();
        expectHostHoldsWhatIsShown(p);
    }
}

} // namespace
