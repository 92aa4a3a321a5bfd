// The audio loop: one engine run per frame, input events applied at their
// frames, the engine refresh at the refresh points, panel presses and MIDI
// pulses, and the panel's queued edits handed to the host at the end.

#include "FXCorePlugin.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace fxcoreplug {

namespace {

// The value-table rows of N parameters, the id of each given by `idOf`.
template <int N, typename IdOf>
constexpr std::array<int, N> rowsOf(IdOf idOf) {
    std::array<int, N> rows{};
    for (int k = 0; k < N; ++k) rows[size_t(k)] = paramRow(idOf(k));
    return rows;
}

constexpr auto kPotRows = rowsOf<kPotCount>(potParamIdFor);
static_assert(kPotCount == fxcore::FXCoreCore::kPots, "one pot parameter per pot of the chip");
constexpr auto kSwitchRows = rowsOf<kSwitchCount>(switchParamIdFor); // by switch index, "TAP" last
constexpr int kMonitorRow = paramRow(kParamMonitor);
constexpr int kInputTrimRow = paramRow(kParamInputTrim);
constexpr int kOutputTrimRow = paramRow(kParamOutputTrim);

constexpr uint32_t kPinsReleased = 0x7F;
constexpr int kTapPinBit = 6;

// The pin bit of switch index k: bits 0..4 for "SW0".."SW4", bit 6 for "TAP".
constexpr uint32_t pinBit(int k) { return 1u << (k < kTapSwitch ? k : kTapPinBit); }

// A trim in dB as a gain. A trim that is not a number counts as 0 dB, and
// a gain that is not finite as 1, so nothing but finite samples can leave.
float trimGain(double dB) {
    if (std::isnan(dB)) return 1.0f;
    const float gain = float(std::pow(10.0, dB / 20.0));
    return std::isfinite(gain) ? gain : 1.0f;
}

} // namespace

int FXCorePlugin::framesFor(double seconds) const {
    const double frames = sampleRate_ * seconds;
    if (!(frames > 0.0)) return 0;
    return frames >= double(INT_MAX) ? INT_MAX : int(frames);
}

void FXCorePlugin::refreshEngine(EngineInputs& inputs) {
    float pots[kPotCount];
    for (int k = 0; k < kPotCount; ++k) pots[k] = float(params_.rowValue(kPotRows[size_t(k)]));
    core_.setPots(pots);

    uint32_t pins = kPinsReleased;
    for (int k = 0; k < kSwitchCount; ++k)
        if (params_.rowValue(kSwitchRows[size_t(k)]) >= 0.5) pins &= ~pinBit(k);
    inputs.pinBase = pins;

    inputs.inputGain = trimGain(params_.rowValue(kInputTrimRow));
    inputs.outputGain = trimGain(params_.rowValue(kOutputTrimRow));
    inputs.outputPair = params_.rowValue(kMonitorRow) >= 0.5 ? 2 : 0;
}

// One block as the stages see it: the host's channels, its input events,
// what the engine takes from the parameters at the last refresh point, and
// whether a MIDI pulse or a panel press may be running (the per-frame scans
// are skipped while none is).
struct FXCorePlugin::Block {
    explicit Block(const clap_process& p)
        : frames(p.frames_count), events(p.in_events),
          eventCount(events && events->size && events->get ? events->size(events) : 0) {
        // A port without 32-bit data or without channels, and a null channel
        // pointer, are skipped: nothing is read or written through them.
        if (const clap_audio_buffer* out = p.audio_outputs; out && out->data32 && out->channel_count > 0) {
            outLeft = out->data32[0];
            outRight = out->channel_count >= 2 ? out->data32[1] : outLeft;
        }
        if (const clap_audio_buffer* in = p.audio_inputs;
            p.audio_inputs_count != 0 && in && in->data32 && in->channel_count > 0) {
            inLeft = in->data32[0];
            inRight = in->channel_count >= 2 ? in->data32[1] : inLeft;
        }
    }

    // Whether the next event not yet taken is due at `frame`. Events are
    // taken in list order, so one whose time is below that of the event
    // before it comes with that one; a null event (a faulty list) is taken
    // like any other.
    bool eventDueAt(uint32_t frame) const { return nextEvent < eventCount && (!pending || pending->time <= frame); }
    bool eventsLeft() const { return nextEvent < eventCount; }
    // The next event is fetched once and kept until its frame comes: the
    // first when the block starts, each later one when the one before it
    // is taken.
    void fetchNextEvent() { pending = nextEvent < eventCount ? events->get(events, nextEvent) : nullptr; }
    const clap_event_header* takeEvent() {
        const clap_event_header* event = pending;
        ++nextEvent;
        fetchNextEvent();
        return event;
    }

    void writeSilence() const {
        if (outLeft) std::fill(outLeft, outLeft + frames, 0.0f);
        if (outRight) std::fill(outRight, outRight + frames, 0.0f);
    }

    const uint32_t frames;
    float* outLeft = nullptr;
    float* outRight = nullptr;
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    const clap_input_events* const events;
    const uint32_t eventCount;
    uint32_t nextEvent = 0;
    const clap_event_header* pending = nullptr; // event nextEvent, once fetched
    EngineInputs inputs{};
    bool pulsesRunning = false;
};

clap_process_status FXCorePlugin::process(const clap_process* p) {
    if (!p || p->audio_outputs_count == 0) return CLAP_PROCESS_CONTINUE;
    Block block(*p);
    outEvents_ = p->out_events;
    checkProgram();

    if (!core_.programLoaded) {
        // Nothing else moves: events, presses and queued edits wait.
        block.writeSilence();
    } else {
        startBlock(block);
        for (uint32_t i = 0; i < block.frames; ++i) {
            takeEventsDueAt(block, i);
            advanceSwitches(block);
            runEngine(block, i);
        }
        endBlock(block, p->out_events);
    }
    outEvents_ = nullptr;
    return CLAP_PROCESS_CONTINUE;
}

// At the start of every block, and after the events of a frame (which may
// select another program): the selected program, applied when it changed.
// Only when that changes what the host is shown of the parameters is the
// host asked for the main-thread callback that has it rescan them.
void FXCorePlugin::checkProgram() {
    const std::optional<ProgramApplier::Applied> applied = applier_.applyIfChanged(core_);
    if (applied && shown_.publish(applied->slot, applied->modeShown) && host_ && host_->request_callback)
        host_->request_callback(host_);
}

// Start of block: the panel presses asked for since the last block begin,
// the engine takes the parameters, and the first event is fetched.
void FXCorePlugin::startBlock(Block& block) {
    switches_.armPanelPresses(framesFor(0.025));
    refreshEngine(block.inputs);
    block.pulsesRunning = switches_.anyRunning();
    block.fetchNextEvent();
}

// Per-frame events: every event due at `frame` is applied; after any, the
// program check and the engine refresh run once for the frame.
void FXCorePlugin::takeEventsDueAt(Block& block, uint32_t frame) {
    if (!block.eventDueAt(frame)) return;
    do {
        handleEvent(block.takeEvent());
    } while (block.eventDueAt(frame));
    checkProgram();
    refreshEngine(block.inputs);
    block.pulsesRunning = block.pulsesRunning || switches_.midiRunning(); // a MIDI pulse may have begun
}

// The switches of one frame, as the pin word: a MIDI pulse that ends here
// sets its switch parameter back (the host hears of it) and refreshes the
// engine; a running panel press holds its pin pressed whatever the
// parameter says.
void FXCorePlugin::advanceSwitches(Block& block) {
    if (!block.pulsesRunning) {
        core_.pins = block.inputs.pinBase & kPinsReleased;
        return;
    }
    if (const uint32_t ended = switches_.endMidiPulses(); ended != 0) {
        for (int k = 0; k < kSwitchCount; ++k) {
            if (ended & (1u << k)) {
                emitParamChange(switchParamIdFor(k), 0.0);
                refreshEngine(block.inputs);
            }
        }
    }
    uint32_t pins = block.inputs.pinBase;
    const uint32_t held = switches_.holdPanelPresses();
    for (int k = 0; k < kSwitchCount; ++k)
        if (held & (1u << k)) pins &= ~pinBit(k);
    block.pulsesRunning = switches_.anyRunning();
    core_.pins = pins & kPinsReleased;
}

// Run: the engine once on the frame's input pair scaled by the input trim,
// zeros on its other two inputs; its outputs 0/1 (or 2/3 when monitoring)
// scaled by the output trim into the host's channels.
void FXCorePlugin::runEngine(const Block& block, uint32_t frame) {
    const EngineInputs& inputs = block.inputs;
    const float engineIn[4] = {block.inLeft ? block.inLeft[frame] * inputs.inputGain : 0.0f,
                               block.inRight ? block.inRight[frame] * inputs.inputGain : 0.0f, 0.0f, 0.0f};
    core_.run(engineIn);

    // Left first: on a one-channel port the right sample is the one kept.
    if (block.outLeft) block.outLeft[frame] = core_.getOutput(inputs.outputPair) * inputs.outputGain;
    if (block.outRight) block.outRight[frame] = core_.getOutput(inputs.outputPair + 1) * inputs.outputGain;
}

// End of block: the events at or after its end are stored now and heard from
// the next block (no program check, no refresh); then the panel's queued
// edits go to the host.
void FXCorePlugin::endBlock(Block& block, const clap_output_events* out) {
    while (block.eventsLeft()) handleEvent(block.takeEvent());
    if (out) drainPanelEdits(out);
}

} // namespace fxcoreplug
