// The audio loop, observed through the probe program: OUT0 carries the pin
// word, OUT1 the latched POT0, OUT2/OUT3 the inputs. At 1000 Hz the engine
// latches its pots on every sample, so OUT1 shows setPots frame by frame.
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fxcoreplug;
using fxhost::AudioBlock;
using fxhost::InputEvents;
using fxhost::OutputEvents;
using fxtest::pinsFromSample;
using fxtest::potFromSample;
using fxtest::runBlock;

// This is 0.25 of a 4096-step range. The default POT0 of 0.5 reads as 2048, and 0.75 reads as
// 3072.
constexpr int kPot025 = 1024; // the 12-bit position of 0.25
constexpr int kPot050 = 2048;
constexpr int kPot075 = 3072;

TEST(Process, AnEventReachesTheEngineAtItsFrame) {
    fxtest::ProbePlugin probe(1000);
    AudioBlock block(64);
    InputEvents in;
    // Both events are for one pot at frame 10, and the second wins. Frames 0 to 9 keep the default
    // 2048, and frames 10 to 63 read 3072.
    in.paramValue(10, kParamPot0, 0.25).paramValue(10, kParamPot0, 0.75);
    runBlock(*probe.plugin, block, 64, &in);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(potFromSample(block.output(1)[size_t(i)]), i < 10 ? kPot050 : kPot075) << i;
}

TEST(Process, AnEventAtTheBlockEndIsHeardInTheNextBlock) {
    fxtest::ProbePlugin probe(1000);
    AudioBlock block(64);
    InputEvents in;
    // Frame 64 is the end of the block, and frame 1000 lies past it. Both values are stored by the
    // end of the block, but the engine hears POT0's new value only from frame 0 of the next block.
    in.paramValue(64, kParamPot0, 0.25).paramValue(1000, kParamPot0 + 1, 0.0);
    runBlock(*probe.plugin, block, 64, &in);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(potFromSample(block.output(1)[size_t(i)]), kPot050) << i;
    EXPECT_EQ(probe.plugin->paramValue(kParamPot0), 0.25);
    EXPECT_EQ(probe.plugin->paramValue(kParamPot0 + 1), 0.0);
    runBlock(*probe.plugin, block, 64);
    EXPECT_EQ(potFromSample(block.output(1)[0]), kPot025);
}

TEST(Process, AnEventEarlierThanTheOneBeforeItIsTakenWithIt) {
    fxtest::ProbePlugin probe(1000);
    AudioBlock block(64);
    InputEvents in;
    // The frame-5 event comes after a frame-20 event in the list. It is taken when the list
    // reaches it, at frame 20, so POT0 reads the default until then.
    in.paramValue(20, kParamPot0 + 1, 0.0).paramValue(5, kParamPot0, 0.75);
    runBlock(*probe.plugin, block, 64, &in);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(potFromSample(block.output(1)[size_t(i)]), i < 20 ? kPot050 : kPot075) << i;
}

// An input list whose `get` writes a value into the plug-in as the editor
// would, when the plug-in first looks at the list's first event: the write
// is heard only at the next refresh point.
struct WritingList {
    FXCorePlugin* plugin;
    uint32_t id;
    double value;
    std::vector<fxhost::AnyEvent> events;
    bool written = false;
    // The CLAP list points back at this struct through ctx, and self() casts it back. size and get
    // are static so they can serve as plain C callbacks.
    clap_input_events list{this, &WritingList::size, &WritingList::get};

    static uint32_t size(const clap_input_events* l) { return uint32_t(self(l)->events.size()); }
    static const clap_event_header* get(const clap_input_events* l, uint32_t index) {
        WritingList* s = self(l);
        // The write happens once, on the first get, as the plug-in starts reading the list. It
        // lands before any frame is processed, but it must wait for the refresh at the event's
        // frame to reach the engine.
        if (!s->written) {
            s->plugin->parameters().set(s->id, s->value);
            s->written = true;
        }
        return &s->events[index].header;
    }
    static WritingList* self(const clap_input_events* l) { return static_cast<WritingList*>(l->ctx); }
};

TEST(Process, AnyEventTakenCausesAProgramCheckAndARefreshAtItsFrame) {
    // Events that change nothing: other spaces, modulation, gestures, notes.
    std::vector<fxhost::AnyEvent> kinds;
    {
        InputEvents e;
        // All at frame 10: a value for pot 3 with 1 as its last argument (which leaves pot 3 at
        // 0.5), a modulation, a gesture begin, and a MIDI note-on.
        e.paramValue(10, kParamPot0 + 3, 0.0, 1).paramMod(10, kParamPot0, 0.5).gestureBegin(10, kParamPot0);
        e.midi(10, 0x90, 60, 100, 0, 1);
        for (uint32_t k = 0; k < e.size(); ++k)
            kinds.push_back(*reinterpret_cast<const fxhost::AnyEvent*>(e.list()->get(e.list(), k)));
    }
    for (const fxhost::AnyEvent& kind : kinds) {
        fxtest::ProbePlugin probe(1000);
        AudioBlock block(64);
        // Each kind gets a fresh plug-in. The list writes POT0 = 0.75 as it is read, and the
        // event's frame 10 is where the refresh happens. So the pot changes at frame 10 whichever
        // kind the event is.
        WritingList list{probe.plugin.get(), kParamPot0, 0.75, {kind}};
        const clap_process p = block.process(64, &list.list, nullptr);
        probe.plugin->process(&p);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(potFromSample(block.output(1)[size_t(i)]), i < 10 ? kPot050 : kPot075)
                << kind.header.type << " " << i;
        EXPECT_EQ(probe.plugin->paramValue(kParamPot0 + 3), 0.5); // nothing changed by the event
    }

    // The same write with the mode switches program at that frame.
    fxtest::ProgramTable table({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    // Two records, the probe and the swap program. Writing Mode 1 from inside the list selects the
    // second one.
    FXCorePlugin plugin(nullptr, table.records(), table.count());
    plugin.activate(1000, 1, 64);
    AudioBlock block(64);
    block.input(0).assign(64, 0.25f);
    block.input(1).assign(64, -0.5f);
    WritingList list{&plugin, kParamMode, 1.0, {kinds[0]}};
    const clap_process p = block.process(64, &list.list, nullptr);
    plugin.process(&p);
    // Frame 9 still carries the probe's pin word. From frame 10 on, OUT0 carries the right input,
    // -0.5, as the swap program routes it.
    EXPECT_EQ(pinsFromSample(block.output(0)[9]), 0x7F);
    EXPECT_EQ(block.output(0)[10], -0.5f); // the swap program from frame 10 on
}

TEST(Process, MonitorAndTrims) {
    struct Case {
        double monitor;
        double inputTrim;
        double outputTrim;
        float left;
        float right;
    };
    const float in0 = 0.5f, in1 = -0.25f;
    // -24 dB is a gain of 10^(-24/20), about 0.0631, and +6 dB is 10^(6/20), about 1.995.
    const float g24 = float(std::pow(10.0, -24.0 / 20.0));
    const float g6 = float(std::pow(10.0, 6.0 / 20.0));
    const Case cases[] = {
        {1, 0, 0, in0, in1},
        {1, -24, 0, in0 * g24, in1 * g24},
        {1, 0, 6, in0 * g6, in1 * g6},
        {1, NAN, NAN, in0, in1}, // a trim that is not a number is ignored: 0 dB stays
    };
    for (const Case& c : cases) {
        fxtest::ProbePlugin probe;
        FXCorePlugin& p = *probe.plugin;
        // Monitor 1 passes the inputs through both trims to OUT0 and OUT1, and the last frame of
        // the block is compared.
        p.parameters().set(kParamMonitor, c.monitor);
        p.parameters().set(kParamInputTrim, c.inputTrim);
        p.parameters().set(kParamOutputTrim, c.outputTrim);
        AudioBlock block(16);
        block.input(0).assign(16, in0);
        block.input(1).assign(16, in1);
        runBlock(p, block, 16);
        EXPECT_EQ(block.output(0)[15], c.left) << c.inputTrim << " " << c.outputTrim;
        EXPECT_EQ(block.output(1)[15], c.right) << c.inputTrim << " " << c.outputTrim;
    }
    EXPECT_NEAR(g24, 0.0631, 1e-4);

    // Monitor off: outputs 0 and 1, the pin word and the pot.
    fxtest::ProbePlugin probe(1000);
    AudioBlock block(4);
    runBlock(*probe.plugin, block, 4);
    // With Monitor off, the outputs are the probe's own: the pin word 0x7F while nothing is
    // pressed, and POT0 at its default of 2048.
    EXPECT_EQ(pinsFromSample(block.output(0)[3]), 0x7F);
    EXPECT_EQ(potFromSample(block.output(1)[3]), kPot050);
}

TEST(Process, NoSampleThatIsNotFiniteLeaves) {
    fxtest::ProbePlugin probe;
    FXCorePlugin& p = *probe.plugin;
    // A +24 dB output trim is applied to inputs that are NaN, infinite or 1e30, yet every output
    // sample must still be finite.
    p.parameters().set(kParamMonitor, 1);
    p.parameters().set(kParamOutputTrim, 24);
    InputEvents in;
    in.paramValue(0, kParamInputTrim, NAN); // ignored: the trim keeps its 0 dB
    AudioBlock block(4);
    block.input(0) = {NAN, INFINITY, -INFINITY, 1e30f};
    block.input(1) = {1.0f, -1.0f, NAN, 0.0f};
    runBlock(p, block, 4, &in);
    EXPECT_EQ(p.paramValue(kParamInputTrim), 0.0);
    for (int ch = 0; ch < 2; ++ch)
        for (float s : block.output(ch)) EXPECT_TRUE(std::isfinite(s));
}

TEST(Process, PanelPressHoldsItsPinFor25Milliseconds) {
    fxtest::ProbePlugin probe(48000);
    FXCorePlugin& p = *probe.plugin;
    AudioBlock block(512);
    // Indices 6 and -1 lie outside the six switches and queue nothing.
    p.triggerSwitch(6);
    p.triggerSwitch(-1);
    EXPECT_EQ(p.switchPulses().pendingTriggers(), 0u);
    p.triggerSwitch(kTapSwitch);
    p.triggerSwitch(kTapSwitch); // presses before a block takes them count as one
    int pressed = 0;
    // 25 ms at 48000 Hz is 1200 frames. The TAP bit 0x40 stays low through the first two 512-frame
    // blocks and 176 frames of the third, then stays high for the rest.
    for (int b = 0; b < 4; ++b) {
        runBlock(p, block, 512);
        for (int i = 0; i < 512; ++i) {
            const bool low = (pinsFromSample(block.output(0)[size_t(i)]) & 0x40) == 0;
            const int frame = b * 512 + i;
            EXPECT_EQ(low, frame < 1200) << frame;
            pressed += low;
        }
    }
    EXPECT_EQ(pressed, 1200);

    // 44100 Hz: 1102 frames.
    fxtest::ProbePlugin other(44100);
    // 44100 × 0.025 = 1102.5, which counts as 1102 frames with switch 0's bit low inside one
    // 2048-frame block.
    other.plugin->triggerSwitch(0);
    AudioBlock big(2048);
    runBlock(*other.plugin, big, 2048);
    int low = 0;
    for (float s : big.output(0)) low += (pinsFromSample(s) & 1) == 0;
    EXPECT_EQ(low, 1102);
}

TEST(Process, ARunningPressOutlastsTheSwitchParameter) {
    fxtest::ProbePlugin probe(1000); // presses last 25 frames
    FXCorePlugin& p = *probe.plugin;
    AudioBlock block(40);
    // The switch parameter is turned on here and then off at frame 5. The panel press still keeps
    // switch 2's bit 4 low for its full 25 frames, frames 0 to 24.
    p.parameters().set(kParamSw0 + 2, 1.0);
    p.triggerSwitch(2);
    InputEvents in;
    in.paramValue(5, kParamSw0 + 2, 0.0);
    runBlock(p, block, 40, &in);
    for (int i = 0; i < 40; ++i) EXPECT_EQ((pinsFromSample(block.output(0)[size_t(i)]) & 4) == 0, i < 25) << i;
}

TEST(Process, WithoutAProgramTheBlockIsSilentAndNothingIsTaken) {
    fxhost::HostContext host;
    // The table's only program fails to load. The block writes zeros over the 3.0 fill and leaves
    // the POT0 event and the CC unapplied. The panel press stays pending as bit 3, and the panel
    // edit stays queued.
    fxtest::ProgramTable table({{"bad", fxtest::kBrokenHex, ""}});
    FXCorePlugin p(host.clapHost(), table.records(), table.count());
    p.activate(48000, 1, 32);
    p.triggerSwitch(3);
    p.panelEditSetNormalized(kParamPot0 + 1, 0.0);
    AudioBlock block(32);
    block.input(0).assign(32, 0.5f);
    block.fillOutputs(3.0f);
    InputEvents in;
    in.paramValue(0, kParamPot0, 0.9).controlChange(0, 115, 127);
    OutputEvents out;
    EXPECT_EQ(runBlock(p, block, 32, &in, &out), CLAP_PROCESS_CONTINUE);
    for (int ch = 0; ch < 2; ++ch)
        for (float s : block.output(ch)) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(p.paramValue(kParamPot0), 0.5);
    EXPECT_EQ(p.switchPulses().midiPulseLeft(0), 0);
    EXPECT_EQ(p.switchPulses().pendingTriggers(), 1u << 3);
    EXPECT_TRUE(out.events().empty());
    EXPECT_EQ(p.queuedPanelEdits(), 1u);

    // A custom program ends the silence within the next block.
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::probeHex(), "late"));
    // After the load, the next block runs the waiting press and emits the queued edit as POT1 =
    // 0.0.
    runBlock(p, block, 32, nullptr, &out);
    EXPECT_EQ(pinsFromSample(block.output(0)[0]) & 8, 0); // the waiting press runs
    EXPECT_EQ(out.paramChanges(), (std::vector<OutputEvents::ParamChange>{{kParamPot0 + 1, 0.0}}));
}

TEST(Process, OneChannelOutputCarriesTheRightOutput) {
    fxtest::ProbePlugin probe;
    probe.plugin->parameters().set(kParamMonitor, 1);
    // Two input channels and one output channel. With Monitor 1, that single channel gets the
    // right side, input 1's -0.5.
    AudioBlock block(8, 2, 1);
    block.input(0).assign(8, 0.25f);
    block.input(1).assign(8, -0.5f);
    runBlock(*probe.plugin, block, 8);
    for (float s : block.output(0)) EXPECT_EQ(s, -0.5f);

    // A one-channel input feeds both engine inputs.
    AudioBlock mono(8, 1, 2);
    mono.input(0).assign(8, 0.125f);
    runBlock(*probe.plugin, mono, 8);
    EXPECT_EQ(mono.output(0)[7], 0.125f);
    EXPECT_EQ(mono.output(1)[7], 0.125f);
}

TEST(Process, MissingInputsReadAsZero) {
    struct Case {
        int inputChannels;
        bool dropData;
        int nullChannel;
    };
    const Case cases[] = {
        {AudioBlock::kNoPort, false, -1}, {0, false, -1}, {2, true, -1}, {2, false, 0}, {2, false, 1}};
    for (const Case& c : cases) {
        fxtest::ProbePlugin probe;
        probe.plugin->parameters().set(kParamMonitor, 1);
        AudioBlock block(8, c.inputChannels, 2);
        if (c.inputChannels > 0) {
            block.input(0).assign(8, 0.25f);
            block.input(1).assign(8, 0.75f);
        }
        if (c.dropData) block.dropInputData();
        if (c.nullChannel >= 0) block.nullInputChannel(c.nullChannel);
        block.fillOutputs(9.0f);
        runBlock(*probe.plugin, block, 8);
        // Left passes 0.25 only when channel 0 is present, which here means channel 1 was the null
        // one. Right works the same way with 0.75.
        const float left = c.nullChannel == 1 ? 0.25f : 0.0f;
        const float right = c.nullChannel == 0 ? 0.75f : 0.0f;
        EXPECT_EQ(block.output(0)[7], left) << c.inputChannels << c.dropData << c.nullChannel;
        EXPECT_EQ(block.output(1)[7], right) << c.inputChannels << c.dropData << c.nullChannel;
    }
}

TEST(Process, AFaultyOutputPortIsNotWrittenButTheBlockRuns) {
    struct Case {
        int outputChannels;
        bool dropData;
        int nullChannel;
    };
    // The cases are: zero channels, dropped data, either channel null, and a one-channel port
    // whose only channel is null. Skipped channels keep the 9.0 fill, while present channels are
    // overwritten.
    const Case cases[] = {{0, false, -1}, {2, true, -1}, {2, false, 0}, {2, false, 1}, {1, false, 0}};
    for (const Case& c : cases) {
        fxtest::ProbePlugin probe;
        AudioBlock block(8, 2, c.outputChannels);
        block.fillOutputs(9.0f);
        if (c.dropData) block.dropOutputData();
        if (c.nullChannel >= 0) block.nullOutputChannel(c.nullChannel);
        InputEvents in;
        in.paramValue(3, kParamPot0, 1.0);
        OutputEvents out;
        // The gesture begin from the panel is the one output event expected. The POT0 event at
        // frame 3 is still applied even though the audio cannot be written.
        probe.plugin->panelEditBegin(kParamPot0);
        EXPECT_EQ(runBlock(*probe.plugin, block, 8, &in, &out), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(probe.plugin->paramValue(kParamPot0), 1.0);
        EXPECT_EQ(out.events().size(), 1u);
        for (int ch = 0; ch < c.outputChannels; ++ch) {
            const bool skipped = c.dropData || ch == c.nullChannel;
            if (skipped) {
                EXPECT_EQ(block.output(ch)[7], 9.0f) << ch;
            } else {
                EXPECT_NE(block.output(ch)[7], 9.0f) << ch;
            }
        }
    }
}

TEST(Process, ABlockOfNoFramesAppliesEventsAndDrains) {
    fxtest::ProbePlugin probe;
    FXCorePlugin& p = *probe.plugin;
    AudioBlock block(8);
    runBlock(p, block, 8);
    // sampleCounter is read after one 8-frame block. A block of no frames must leave it unchanged.
    const int32_t counter = p.engine().sampleCounter;
    p.panelEditEnd(kParamPot0);
    InputEvents in;
    // CC 103 at 127 turns SW0 on. The events at frames 3 and 7 lie past a block of no frames, yet
    // all of them are applied.
    in.paramValue(0, kParamPot0, 0.1).paramValue(7, kParamPot0 + 1, 0.2).controlChange(3, 103, 127);
    OutputEvents out;
    EXPECT_EQ(runBlock(p, block, 0, &in, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(p.engine().sampleCounter, counter); // run was not called
    EXPECT_EQ(p.paramValue(kParamPot0), 0.1);
    EXPECT_EQ(p.paramValue(kParamPot0 + 1), 0.2);
    EXPECT_EQ(p.paramValue(kParamSw0), 1.0);
    // The output holds one parameter value event followed by the gesture end queued by
    // panelEditEnd.
    EXPECT_EQ(out.types(), (std::vector<uint16_t>{CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END}));
}

TEST(Process, WithoutAnOutputPortNothingHappens) {
    fxhost::HostContext host;
    fxtest::ProbePlugin probe(48000, &host);
    FXCorePlugin& p = *probe.plugin;
    p.panelEditBegin(kParamPot0);
    // With no output port, the block returns continue but applies no event, emits nothing, runs no
    // program check, asks the host for no callback and runs no samples.
    AudioBlock block(8, 2, AudioBlock::kNoPort);
    InputEvents in;
    in.paramValue(0, kParamPot0, 0.9).controlChange(0, 50, 0);
    OutputEvents out;
    EXPECT_EQ(runBlock(p, block, 8, &in, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(p.paramValue(kParamPot0), 0.5);
    EXPECT_TRUE(out.events().empty());
    EXPECT_FALSE(p.engine().programLoaded); // no program check
    EXPECT_EQ(host.callbackRequests, 0);
    EXPECT_EQ(p.engine().sampleCounter, 0);
    // A null process pointer is answered with continue as well.
    EXPECT_EQ(p.process(nullptr), CLAP_PROCESS_CONTINUE);
}

// A MIDI change after the call, in a flush without a list, is not pushed
// into the list of the block before.
TEST(Process, OutputListIsBoundOnlyDuringTheCall) {
    fxtest::ProbePlugin probe;
    AudioBlock block(8);
    OutputEvents out;
    runBlock(*probe.plugin, block, 8, nullptr, &out);
    InputEvents in;
    in.controlChange(0, 50, 127);
    // A flush with no output list still takes CC 50 at 127, setting POT0 to 1.0, and adds nothing
    // to the list that was bound during the earlier block.
    probe.plugin->paramsFlush(in.list(), nullptr);
    EXPECT_EQ(probe.plugin->paramValue(kParamPot0), 1.0);
    EXPECT_TRUE(out.events().empty());
}

} // namespace
