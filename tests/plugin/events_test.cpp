// Host parameter events and the MIDI control map, with the echo of every
// MIDI change to the host and the 120 ms pulses.
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace fxcoreplug;
using fxhost::AudioBlock;
using fxhost::InputEvents;
using fxhost::OutputEvents;
using Changes = std::vector<OutputEvents::ParamChange>;
using fxtest::runBlock;

// Applies the events in a block of 8 frames and gives what was echoed.
Changes applyInBlock(FXCorePlugin& p, InputEvents& in) {
    // One 8-frame block is enough, as every event in these tests has a time inside it.
    AudioBlock block(8);
    OutputEvents out;
    runBlock(p, block, 8, &in, &out);
    return out.paramChanges();
}

// The cases trace the map. Controllers 50–55 set pots 100–105 to value/127 (64 gives 0.504). 102
// sets 300, and 103–107 set the switches 200–204; each goes on at 64 or more. 108 and 114 set and
// toggle TAP 301. 109–113 toggle the switches, and only when the value is 64 or more. 115–119
// pulse the switches, and 93 pulses TAP. The other controllers do nothing.
TEST(Events, ControlChangeMap) {
    struct Case {
        uint8_t controller;
        uint8_t value;
        Changes echoed;
    };
    const Case cases[] = {
        {50, 127, {{100, 1.0}}},
        {50, 64, {{100, 64.0 / 127.0}}},
        {55, 0, {{105, 0.0}}},
        {102, 64, {{300, 1.0}}},
        {102, 63, {{300, 0.0}}},
        {103, 63, {{200, 0.0}}},
        {103, 64, {{200, 1.0}}},
        {107, 127, {{204, 1.0}}},
        {108, 100, {{301, 1.0}}},
        {109, 127, {{200, 1.0}}},
        {113, 64, {{204, 1.0}}},
        {114, 64, {{301, 1.0}}},
        {109, 0, {}},
        {115, 127, {{200, 1.0}}},
        {119, 64, {{204, 1.0}}},
        {115, 63, {}},
        {93, 100, {{301, 1.0}}},
        {93, 10, {}},
        {49, 127, {}},
        {56, 127, {}},
        {92, 127, {}},
        {101, 127, {}},
        {120, 127, {}},
        {127, 127, {}},
    };
    for (const Case& c : cases) {
        fxtest::ProbePlugin probe;
        InputEvents in;
        in.controlChange(2, c.controller, c.value);
        EXPECT_EQ(applyInBlock(*probe.plugin, in), c.echoed) << int(c.controller) << " " << int(c.value);
        // Every echo carries the value that was stored.
        for (const auto& change : c.echoed) EXPECT_EQ(probe.plugin->paramValue(change.id), change.value);
    }
}

TEST(Events, ToggleFlipsTheStoredValue) {
    fxtest::ProbePlugin probe;
    InputEvents in;
    // Two presses flip SW0 from 0 to 1 and back to 0, and the third, below 64, is ignored.
    in.controlChange(0, 109, 127).controlChange(1, 109, 127).controlChange(2, 109, 0);
    EXPECT_EQ(applyInBlock(*probe.plugin, in), (Changes{{200, 1.0}, {200, 0.0}}));
    EXPECT_EQ(probe.plugin->paramValue(kParamSw0), 0.0);
    probe.plugin->parameters().set(kParamTap, 0.7); // 0.5 or more counts as on
    InputEvents tap;
    tap.controlChange(0, 114, 64);
    // The toggle reads 0.7 as on and stores 0.0.
    EXPECT_EQ(applyInBlock(*probe.plugin, tap), (Changes{{301, 0.0}}));
}

TEST(Events, AnyChannelCountsButOnlyControlChanges) {
    struct Case {
        uint8_t status;
        bool acts;
    };
    // Only status bytes 0xB0–0xBF, control change on any channel, act. Note, pressure, pitch and
    // system messages, and the non-status byte 0x30, leave POT0 at its default of 0.5.
    const Case cases[] = {{0xB0, true},  {0xBF, true},  {0xB7, true},  {0x90, false}, {0x80, false},
                          {0xE0, false}, {0xA0, false}, {0xF0, false}, {0x30, false}};
    for (const Case& c : cases) {
        fxtest::ProbePlugin probe;
        InputEvents in;
        in.midi(0, c.status, 50, 127, 3);
        applyInBlock(*probe.plugin, in);
        EXPECT_EQ(probe.plugin->paramValue(kParamPot0), c.acts ? 1.0 : 0.5) << int(c.status);
    }
    // High bits of the data bytes are dropped: controller 0x80|50 is 50.
    fxtest::ProbePlugin probe;
    InputEvents in;
    in.midi(0, 0xB0, 0x80 | 50, 0x80 | 127);
    applyInBlock(*probe.plugin, in);
    EXPECT_EQ(probe.plugin->paramValue(kParamPot0), 1.0);
}

TEST(Events, HostParameterEvents) {
    struct Case {
        const char* what;
        uint32_t id;
        double value;
        uint16_t space;
        double stored;
    };
    // Host values are clamped to each parameter's range: 1.5 becomes 1.0 and -30 becomes -24. An
    // event in a non-core space is ignored, so POT0 stays at 0.5.
    const Case cases[] = {
        {"POT0 clamped", 100, 1.5, CLAP_CORE_EVENT_SPACE_ID, 1.0},
        {"Input Trim clamped", 500, -30, CLAP_CORE_EVENT_SPACE_ID, -24.0},
        {"in range", 402, 2, CLAP_CORE_EVENT_SPACE_ID, 2.0},
        {"another space", 100, 0.1, 1, 0.5},
    };
    for (const Case& c : cases) {
        fxtest::ProbePlugin probe;
        InputEvents in;
        in.paramValue(1, c.id, c.value, c.space);
        EXPECT_TRUE(applyInBlock(*probe.plugin, in).empty()) << c.what; // never echoed
        EXPECT_EQ(probe.plugin->paramValue(c.id), c.stored) << c.what;
    }
    fxtest::ProbePlugin probe;
    InputEvents in;
    // An unknown id, a modulation and the gesture events change nothing, and an unknown id reads
    // 0.0.
    in.paramValue(0, 999, 1.0).paramMod(0, kParamPot0, 0.4).gestureBegin(0, kParamPot0).gestureEnd(0, kParamPot0);
    EXPECT_TRUE(applyInBlock(*probe.plugin, in).empty());
    EXPECT_EQ(probe.plugin->paramValue(kParamPot0), 0.5);
    EXPECT_EQ(probe.plugin->paramValue(999), 0.0);

    // An event whose header claims less than its type's size is ignored.
    fxhost::AnyEvent shortEvent{};
    // A header size of 16 is less than the 56 bytes of a value event, so the event is rejected.
    shortEvent.paramValue.header = {16, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    shortEvent.paramValue.param_id = kParamPot0;
    shortEvent.paramValue.value = 0.9;
    InputEvents bad;
    bad.add(shortEvent);
    applyInBlock(*probe.plugin, bad);
    EXPECT_EQ(probe.plugin->paramValue(kParamPot0), 0.5);

    // A faulty list that hands out a null event: it is skipped, in a block
    // and in a flush.
    clap_input_events nulls{nullptr, [](const clap_input_events*) { return 2u; },
                            [](const clap_input_events*, uint32_t) -> const clap_event_header* { return nullptr; }};
    AudioBlock block(8);
    const clap_process process = block.process(8, &nulls, nullptr);
    EXPECT_EQ(probe.plugin->process(&process), CLAP_PROCESS_CONTINUE);
    probe.plugin->paramsFlush(&nulls, nullptr);
    EXPECT_EQ(probe.plugin->paramValue(kParamPot0), 0.5);
}

TEST(Events, EchoedEventsCarryEveryField) {
    fxtest::ProbePlugin probe;
    AudioBlock block(512);
    InputEvents in;
    // A control change at frame 300 of a 512-frame block.
    in.controlChange(300, 50, 127);
    OutputEvents out;
    runBlock(*probe.plugin, block, 512, &in, &out);
    ASSERT_EQ(out.events().size(), 1u);
    const clap_event_param_value& e = out.events()[0].paramValue;
    EXPECT_EQ(e.header.size, 56u);
    EXPECT_EQ(sizeof(clap_event_param_value), 56u);
    // The echo is stamped at time 0, not at the input event's time.
    EXPECT_EQ(e.header.time, 0u); // not 300
    EXPECT_EQ(e.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
    EXPECT_EQ(e.header.type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(e.header.flags, 0u);
    EXPECT_EQ(e.param_id, 100u);
    EXPECT_EQ(e.cookie, nullptr);
    // -1 leaves the note id, port, channel and key open to any value.
    EXPECT_EQ(e.note_id, -1);
    EXPECT_EQ(e.port_index, -1);
    EXPECT_EQ(e.channel, -1);
    EXPECT_EQ(e.key, -1);
    EXPECT_EQ(e.value, 1.0);
}

// A change made by MIDI is stored, and echoed while the host gives an output
// list; an echo the host refuses is lost, and the value stays.
TEST(Events, MidiChangesAreStoredAndEchoedWhileAListIsBound) {
    fxtest::ProbePlugin probe;
    FXCorePlugin& p = *probe.plugin;
    InputEvents first;
    first.controlChange(0, 50, 0);
    p.paramsFlush(first.list(), nullptr); // no list: stored only
    EXPECT_EQ(p.paramValue(100), 0.0);

    OutputEvents out;
    InputEvents second;
    second.controlChange(0, 51, 127).controlChange(0, 52, 0);
    p.paramsFlush(second.list(), out.list());
    EXPECT_EQ(out.paramChanges(), (Changes{{101, 1.0}, {102, 0.0}}));

    out.clear();
    // The output list now refuses each push. The refusal is counted, but the stored value still
    // changes.
    out.refusePushes = true;
    InputEvents third;
    third.controlChange(0, 53, 127);
    p.paramsFlush(third.list(), out.list());
    EXPECT_EQ(out.refusedCount, 1u);
    EXPECT_EQ(p.paramValue(103), 1.0);
}

// The pulse of TAP armed at frame 10 at 48000 Hz, seen frame by frame
// through the probe's pin word across 512-frame blocks.
TEST(Events, TapPulseLasts5759Frames) {
    // At 48000 Hz, 120 ms is 5760 frames.
    fxtest::ProbePlugin probe(48000);
    FXCorePlugin& p = *probe.plugin;
    AudioBlock block(512);
    std::vector<std::pair<int, double>> echoes; // (block, value)
    int firstReleased = -1, pressedFrames = 0;
    for (int b = 0; b < 13; ++b) {
        InputEvents in;
        if (b == 0) in.controlChange(10, 93, 100);
        OutputEvents out;
        runBlock(p, block, 512, &in, &out);
        for (const auto& c : out.paramChanges()) {
            EXPECT_EQ(c.id, 301u);
            echoes.emplace_back(b, c.value);
        }
        for (int i = 0; i < 512; ++i) {
            const int frame = b * 512 + i;
            // Bit 0x40 of the pin word low means TAP is pressed. Armed at frame 10, it stays low
            // through frame 5768, which is 5759 frames, and is released at 5769.
            const bool low = (fxtest::pinsFromSample(block.output(0)[size_t(i)]) & 0x40) == 0;
            EXPECT_EQ(low, frame >= 10 && frame <= 5768) << frame;
            pressedFrames += low;
            if (!low && frame > 10 && firstReleased < 0) firstReleased = frame;
        }
    }
    EXPECT_EQ(pressedFrames, 5759);
    EXPECT_EQ(firstReleased, 5769);
    // The release is echoed in block 5769 / 512 = 11, at frame 137 of that block.
    EXPECT_EQ(echoes, (std::vector<std::pair<int, double>>{{0, 1.0}, {5769 / 512, 0.0}}));
    EXPECT_EQ(p.paramValue(kParamTap), 0.0);
}

TEST(Events, ReArmingAPulseSendsZeroAndOneAndRestartsTheCount) {
    fxtest::ProbePlugin probe(48000);
    FXCorePlugin& p = *probe.plugin;
    AudioBlock block(512);
    InputEvents first;
    first.controlChange(0, 93, 127);
    // The first pulse, armed at frame 0, is still running when block 1 starts.
    runBlock(p, block, 512, &first);
    InputEvents second;
    second.controlChange(100, 93, 127);
    OutputEvents out;
    runBlock(p, block, 512, &second, &out);
    // Re-arming while the first pulse runs echoes a release and then a press.
    EXPECT_EQ(out.paramChanges(), (Changes{{301, 0.0}, {301, 1.0}}));
    // Armed at frame 612 overall: the count started afresh there.
    EXPECT_EQ(p.switchPulses().midiPulseLeft(kTapSwitch), 5760 - (512 - 100));
    // TAP stays low for the whole block: the first pulse runs until frame 100, and the new pulse
    // after it.
    for (int i = 0; i < 512; ++i) EXPECT_EQ(fxtest::pinsFromSample(block.output(0)[size_t(i)]) & 0x40, 0) << i;
}

TEST(Events, APulseArmedInAFlushRunsFromTheNextBlock) {
    fxtest::ProbePlugin probe(1000); // 120 frames
    FXCorePlugin& p = *probe.plugin;
    InputEvents in;
    in.controlChange(0, 116, 127); // pulse SW1
    OutputEvents out;
    p.paramsFlush(in.list(), out.list());
    EXPECT_EQ(out.paramChanges(), (Changes{{201, 1.0}}));
    // A pulse armed in a flush has not started counting down: all 120 frames are left.
    EXPECT_EQ(p.switchPulses().midiPulseLeft(1), 120);
    AudioBlock block(200);
    OutputEvents blockOut;
    runBlock(p, block, 200, nullptr, &blockOut);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ((fxtest::pinsFromSample(block.output(0)[size_t(i)]) & 2) == 0, i < 119) << i;
    EXPECT_EQ(blockOut.paramChanges(), (Changes{{201, 0.0}}));
}

TEST(Events, MidiInAFlushIsEchoedOnlyWithAnOutputList) {
    fxtest::ProbePlugin probe;
    FXCorePlugin& p = *probe.plugin;
    InputEvents in;
    in.controlChange(0, 51, 127);
    OutputEvents out;
    p.paramsFlush(in.list(), out.list());
    EXPECT_EQ(out.paramChanges(), (Changes{{101, 1.0}}));
    InputEvents again;
    again.controlChange(0, 51, 0);
    p.paramsFlush(again.list(), nullptr);
    EXPECT_EQ(p.paramValue(101), 0.0);
    EXPECT_EQ(out.paramChanges().size(), 1u); // the list of the flush before is not kept
}

TEST(Events, AnAbsurdlyLowRateStillEndsEveryPulse) {
    fxtest::ProbePlugin probe(1.0); // 0.12 frames: at least one
    InputEvents in;
    in.controlChange(0, 115, 127);
    AudioBlock block(4);
    OutputEvents out;
    runBlock(*probe.plugin, block, 4, &in, &out);
    // The press and the release are both echoed within the same 4-frame block.
    EXPECT_EQ(out.paramChanges(), (Changes{{200, 1.0}, {200, 0.0}}));
}

} // namespace
