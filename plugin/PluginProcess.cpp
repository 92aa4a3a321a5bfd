// The audio loop: one engine run per frame, input events applied at their
// frames, the engine refresh at the refresh points, panel presses and MIDI
// pulses, and the panel's queued edits handed to the host at the end.

#include "FXCorePlugin.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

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

bool anyRunning(const int32_t (&countdowns)[kSwitchCount]) {
    int32_t running = 0;
    for (int32_t c : countdowns) running |= c > 0 ? 1 : 0;
    return running != 0;
}

// A trim in dB as a gain. A trim that is not a number counts as 0 dB, and
// a gain that is not finite as 1, so nothing but finite samples can leave.
float trimGain(double dB) {
    if (std::isnan(dB)) return 1.0f;
    const float gain = float(std::pow(10.0, dB / 20.0));
    return std::isfinite(gain) ? gain : 1.0f;
}

} // namespace

int FXCorePlugin::framesFor(double seconds) const {
    const double frames = sampleRate * seconds;
    if (!(frames > 0.0)) return 0;
    return frames >= double(INT_MAX) ? INT_MAX : int(frames);
}

void FXCorePlugin::refreshEngine(EngineInputs& inputs) {
    float pots[kPotCount];
    for (int k = 0; k < kPotCount; ++k) pots[k] = float(rowValue(kPotRows[size_t(k)]));
    core.setPots(pots);

    uint32_t pins = kPinsReleased;
    for (int k = 0; k < kSwitchCount; ++k)
        if (rowValue(kSwitchRows[size_t(k)]) >= 0.5) pins &= ~pinBit(k);
    inputs.pinBase = pins;

    inputs.inputGain = trimGain(rowValue(kInputTrimRow));
    inputs.outputGain = trimGain(rowValue(kOutputTrimRow));
    inputs.outputPair = rowValue(kMonitorRow) >= 0.5 ? 2 : 0;
}

clap_process_status FXCorePlugin::process(const clap_process* p) {
    if (!p || p->audio_outputs_count == 0) return CLAP_PROCESS_CONTINUE;

    const uint32_t frames = p->frames_count;
    const clap_input_events* in = p->in_events;
    const uint32_t eventCount = in && in->size && in->get ? in->size(in) : 0;
    uint32_t nextEvent = 0; // the first event not yet taken

    // Channels. A port without 32-bit data or without channels, and a null
    // channel pointer, are skipped: nothing is read or written through them.
    float* outLeft = nullptr;
    float* outRight = nullptr;
    if (const clap_audio_buffer* out = p->audio_outputs; out && out->data32 && out->channel_count > 0) {
        outLeft = out->data32[0];
        outRight = out->channel_count >= 2 ? out->data32[1] : outLeft;
    }
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    if (const clap_audio_buffer* inp = p->audio_inputs;
        p->audio_inputs_count != 0 && inp && inp->data32 && inp->channel_count > 0) {
        inLeft = inp->data32[0];
        inRight = inp->channel_count >= 2 ? inp->data32[1] : inLeft;
    }

    outEvents = p->out_events;
    applyProgramIfChanged();

    if (!core.programLoaded) {
        outEvents = nullptr;
        if (outLeft) std::fill(outLeft, outLeft + frames, 0.0f);
        if (outRight) std::fill(outRight, outRight + frames, 0.0f);
        return CLAP_PROCESS_CONTINUE;
    }

    if (const uint32_t presses = triggerMask.exchange(0); presses != 0) {
        const int length = framesFor(0.025);
        for (int k = 0; k < kSwitchCount; ++k)
            if (presses & (1u << k)) panelPulseCountdown[k] = length;
    }

    EngineInputs inputs;
    refreshEngine(inputs);

    // Whether a MIDI pulse or a panel press may be running: the per-frame
    // scans are skipped while none is.
    bool pulsesRunning = anyRunning(midiPulseCountdown) || anyRunning(panelPulseCountdown);

    // The next event is fetched once and kept until its frame comes.
    const clap_event_header* pending = nextEvent < eventCount ? in->get(in, nextEvent) : nullptr;
    for (uint32_t i = 0; i < frames; ++i) {
        if (nextEvent < eventCount && (!pending || pending->time <= i)) {
            // A null event (a faulty list) is taken like any other.
            while (nextEvent < eventCount && (!pending || pending->time <= i)) {
                handleEvent(pending);
                ++nextEvent;
                pending = nextEvent < eventCount ? in->get(in, nextEvent) : nullptr;
            }
            applyProgramIfChanged();
            refreshEngine(inputs);
            pulsesRunning = pulsesRunning || anyRunning(midiPulseCountdown);
        }

        uint32_t pins;
        if (pulsesRunning) {
            for (int k = 0; k < kSwitchCount; ++k) {
                if (midiPulseCountdown[k] > 0 && --midiPulseCountdown[k] == 0) {
                    emitParamChange(switchParamId(k), 0.0);
                    refreshEngine(inputs);
                }
            }
            pins = inputs.pinBase;
            for (int k = 0; k < kSwitchCount; ++k) {
                if (panelPulseCountdown[k] > 0) {
                    pins &= ~pinBit(k);
                    --panelPulseCountdown[k];
                }
            }
            pulsesRunning = anyRunning(midiPulseCountdown) || anyRunning(panelPulseCountdown);
        } else {
            pins = inputs.pinBase;
        }
        core.pins = pins & kPinsReleased;

        const float engineIn[4] = {inLeft ? inLeft[i] * inputs.inputGain : 0.0f,
                                   inRight ? inRight[i] * inputs.inputGain : 0.0f, 0.0f, 0.0f};
        core.run(engineIn);

        // Left first: on a one-channel port the right sample is the one kept.
        if (outLeft) outLeft[i] = core.getOutput(inputs.outputPair) * inputs.outputGain;
        if (outRight) outRight[i] = core.getOutput(inputs.outputPair + 1) * inputs.outputGain;
    }

    // Events at or after the block's end: stored now, heard from the next block.
    for (; nextEvent < eventCount; ++nextEvent) handleEvent(in->get(in, nextEvent));

    if (p->out_events) drainGuiQueue(p->out_events);
    outEvents = nullptr;
    return CLAP_PROCESS_CONTINUE;
}

void FXCorePlugin::triggerSwitch(int index) {
    if (unsigned(index) < unsigned(kSwitchCount)) triggerMask.fetch_or(1u << index);
}

} // namespace fxcoreplug
