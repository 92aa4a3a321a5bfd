// Panel edits: values stored at once, records queued in the ring with a
// flush request each, and drained as gesture and value events by process
// and by the parameter flush.
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace fxcoreplug;
using fxhost::AudioBlock;
using fxhost::InputEvents;
using fxhost::OutputEvents;
using Changes = std::vector<OutputEvents::ParamChange>;

// Runs a probe plug-in against a test host that counts flush requests; queued() reports how many
// records wait in the ring, and drained() passes no input list to paramsFlush, so it only empties
// the ring into a fresh output list.
struct PanelEditHarness {
    fxhost::HostContext host;
    fxtest::ProbePlugin probe{48000, &host};
    FXCorePlugin& p = *probe.plugin;
    size_t queued() const { return p.queuedPanelEdits(); }
    // The records queued, as the host receives them.
    std::unique_ptr<OutputEvents> drained() {
        auto out = std::make_unique<OutputEvents>();
        p.paramsFlush(nullptr, out->list());
        return out;
    }
};

TEST(PanelEditQueue, SetNormalizedMapsStoresAndQueues) {
    struct Case {
        uint32_t id;
        double x;
        double stored;
        double queued;
    };
    // The stored value is the mapped value clamped to the range, while the record carries it
    // unclamped; the numbers for 500 and 501 fit a -24..24 range, e.g. 501 at -1.0 maps to -24 +
    // (-1) * 48 = -72, which is queued, while -24 is stored.
    const Case cases[] = {
        {500, 0.75, 12.0, 12.0}, {100, 1.25, 1.0, 1.25}, {402, 0.5, 3.5, 3.5}, {501, -1.0, -24.0, -72.0}};
    for (const Case& c : cases) {
        PanelEditHarness h;
        h.p.panelEditSetNormalized(c.id, c.x);
        EXPECT_EQ(h.p.paramValue(c.id), c.stored) << c.id;
        ASSERT_EQ(h.queued(), 1u);
        EXPECT_EQ(h.host.flushRequests, 1);
        const auto out = h.drained();
        EXPECT_EQ(out->types(), (std::vector<uint16_t>{CLAP_EVENT_PARAM_VALUE}));
        EXPECT_EQ(out->paramChanges(), (Changes{{c.id, c.queued}})) << c.id;
    }
}

// A plain value is clamped for the store and the record alike (9 gives 7), and an unknown id such
// as 999 is neither stored nor queued, normalised or plain, and asks for no flush.
TEST(PanelEditQueue, SetValueClampsBothStoreAndRecord) {
    PanelEditHarness h;
    h.p.panelEditSetValue(kParamMode, 9);
    EXPECT_EQ(h.p.paramValue(kParamMode), 7.0);
    h.p.panelEditSetNormalized(999, 0.5);
    h.p.panelEditSetValue(999, 0.5);
    EXPECT_EQ(h.queued(), 1u);
    EXPECT_EQ(h.host.flushRequests, 1);
    EXPECT_EQ(h.drained()->paramChanges(), (Changes{{kParamMode, 7.0}}));
}

// Gestures queue even for an id that value edits refuse.
TEST(PanelEditQueue, GesturesQueueAnyId) {
    PanelEditHarness h;
    h.p.panelEditBegin(999);
    h.p.panelEditEnd(999);
    OutputEvents out;
    h.p.paramsFlush(nullptr, out.list());
    ASSERT_EQ(out.events().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const clap_event_param_gesture& g = out.events()[i].gesture;
        // 20 bytes is the CLAP event header of 16 bytes plus the 4-byte param_id.
        EXPECT_EQ(g.header.size, 20u);
        EXPECT_EQ(g.header.time, 0u);
        EXPECT_EQ(g.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
        EXPECT_EQ(g.header.flags, 0u);
        EXPECT_EQ(g.param_id, 999u);
    }
    EXPECT_EQ(out.types(), (std::vector<uint16_t>{CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_GESTURE_END}));
}

// A record past 255 is dropped without a flush request, yet its value is still stored.
TEST(PanelEditQueue, RingHolds255Records) {
    PanelEditHarness h;
    for (int i = 0; i < 255; ++i) h.p.panelEditSetValue(kParamPot0, i / 255.0);
    EXPECT_EQ(h.queued(), 255u);
    EXPECT_EQ(h.host.flushRequests, 255);
    h.p.panelEditSetValue(kParamPot0 + 1, 0.0); // dropped, value stored all the same
    EXPECT_EQ(h.queued(), 255u);
    EXPECT_EQ(h.host.flushRequests, 255);
    EXPECT_EQ(h.p.paramValue(kParamPot0 + 1), 0.0);

    OutputEvents out;
    h.p.paramsFlush(nullptr, out.list());
    ASSERT_EQ(out.events().size(), 255u);
    for (int i = 0; i < 255; ++i) EXPECT_EQ(out.events()[size_t(i)].paramValue.value, i / 255.0);
    EXPECT_EQ(h.queued(), 0u);
    for (int i = 0; i < 255; ++i) h.p.panelEditBegin(kParamPot0);
    EXPECT_EQ(h.queued(), 255u);
    h.p.panelEditBegin(kParamPot0);
    EXPECT_EQ(h.queued(), 255u);
    // 255 value records plus 255 gestures; the refused 256th gesture adds no request.
    EXPECT_EQ(h.host.flushRequests, 510);
    // The ring goes round: drained and filled again, it holds as much.
    EXPECT_EQ(h.drained()->events().size(), 255u);
    // 300 ends after a drain still stop at 255, so the ring reuses its slots past the wrap.
    for (int i = 0; i < 300; ++i) h.p.panelEditEnd(kParamPot0);
    EXPECT_EQ(h.queued(), 255u);
}

TEST(PanelEditQueue, DrainKeepsOrderAndNeedsAList) {
    PanelEditHarness h;
    h.p.panelEditBegin(100);
    h.p.panelEditSetNormalized(100, 0.25);
    h.p.panelEditSetNormalized(100, 0.5);
    h.p.panelEditEnd(100);
    // Without an output list nothing is drained: all four records stay.
    h.p.paramsFlush(nullptr, nullptr);
    EXPECT_EQ(h.queued(), 4u);
    OutputEvents out;
    h.p.paramsFlush(nullptr, out.list());
    EXPECT_EQ(out.types(), (std::vector<uint16_t>{CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE,
                                                  CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END}));
    EXPECT_EQ(out.paramChanges(), (Changes{{100, 0.25}, {100, 0.5}}));
    for (const auto& e : out.events()) EXPECT_EQ(e.header.time, 0u);
}

// A record the host's list refuses is still taken out of the ring and not retried.
TEST(PanelEditQueue, RefusedEventsCountAsSent) {
    PanelEditHarness h;
    h.p.panelEditSetNormalized(100, 0.1);
    OutputEvents out;
    out.refusePushes = true;
    h.p.paramsFlush(nullptr, out.list());
    EXPECT_EQ(out.refusedCount, 1u);
    EXPECT_EQ(h.queued(), 0u);
}

TEST(PanelEditQueue, ProcessDrainsAtTheEndOfTheBlockAndSeesValuesAtItsStart) {
    PanelEditHarness h;
    // At 1000 Hz a block of 16 frames; the rate only has to be valid here.
    h.p.activate(1000, 1, 16);
    h.p.panelEditBegin(kParamPot0);
    h.p.panelEditSetNormalized(kParamPot0, 0.75);
    AudioBlock block(16);
    InputEvents in;
    in.controlChange(4, 51, 127);
    OutputEvents out;
    fxtest::runBlock(h.p, block, 16, &in, &out);
    // The panel value stored before the block is already what frame 0 reads.
    EXPECT_EQ(fxtest::potFromSample(block.output(1)[0]), 3072); // at the block's start
    // MIDI echoes come as they happen, the panel's records at the end.
    EXPECT_EQ(out.types(),
              (std::vector<uint16_t>{CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE}));
    // CC 51 at 127 becomes a value of 1.0 for 101 at time 4, ahead of the panel's gesture and
    // value, which come after the block's events.
    EXPECT_EQ(out.paramChanges(), (Changes{{101, 1.0}, {100, 0.75}}));

    // Without an output list the records wait.
    h.p.panelEditEnd(kParamPot0);
    // No output list is given, so the end record stays queued.
    fxtest::runBlock(h.p, block, 16);
    EXPECT_EQ(h.queued(), 1u);
}

TEST(PanelEditQueue, FlushAppliesEventsAtOnceAndDrains) {
    PanelEditHarness h;
    h.p.panelEditEnd(kParamPot0 + 4);
    InputEvents in;
    // The flush applies input events at once: a value for 101 and CC 50 at 127, which sets 100 to
    // 1.0.
    in.paramValue(40, kParamPot0 + 1, 0.2).controlChange(90, 50, 127);
    OutputEvents out;
    h.p.paramsFlush(in.list(), out.list());
    EXPECT_EQ(h.p.paramValue(kParamPot0 + 1), 0.2);
    EXPECT_EQ(h.p.paramValue(kParamPot0), 1.0);
    EXPECT_EQ(out.paramChanges(), (Changes{{100, 1.0}})); // only the MIDI change is echoed
    // The queued end record is drained after the echo of the input events.
    EXPECT_EQ(out.types().back(), CLAP_EVENT_PARAM_GESTURE_END);

    // A flush without an input list does no harm and still drains.
    h.p.panelEditBegin(kParamPot0);
    OutputEvents second;
    h.p.paramsFlush(nullptr, second.list());
    EXPECT_EQ(second.types(), (std::vector<uint16_t>{CLAP_EVENT_PARAM_GESTURE_BEGIN}));
    // Without an output list the records wait.
    h.p.panelEditBegin(kParamPot0);
    // With an input list but no output list, the events apply and the begin record waits.
    h.p.paramsFlush(in.list(), nullptr);
    EXPECT_EQ(h.queued(), 1u);
}

// With a null host, or a host without the params extension, records still queue; the second asks
// for no flush.
TEST(PanelEditQueue, WithoutHostOrParamsExtensionRecordsStillQueue) {
    fxtest::ProbePlugin probe; // null host
    probe.plugin->panelEditSetNormalized(kParamPot0, 0.1);
    EXPECT_EQ(probe.plugin->queuedPanelEdits(), 1u);

    fxhost::HostContext host;
    host.offerParams = false;
    fxtest::ProbePlugin other(48000, &host);
    other.plugin->panelEditSetNormalized(kParamPot0, 0.1);
    EXPECT_EQ(other.plugin->queuedPanelEdits(), 1u);
    EXPECT_EQ(host.flushRequests, 0);
    OutputEvents out;
    AudioBlock block(4);
    fxtest::runBlock(*other.plugin, block, 4, nullptr, &out);
    // A block with an output list drains the record even though no flush was ever requested.
    EXPECT_EQ(out.paramChanges(), (Changes{{100, 0.1}}));
}

} // namespace
