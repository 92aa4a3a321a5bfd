// Host events and the MIDI control map: parameter values from the host,
// control changes on any channel turned into pot and switch values (held,
// toggled or pulsed), and each MIDI change echoed to the host.

#include "FXCorePlugin.h"

#include <algorithm>

namespace fxcoreplug {

namespace {

constexpr uint8_t kControlChange = 0xB0;
constexpr int kPotCcFirst = 50;      // 50..55: POT0..POT5 = value / 127
constexpr int kTapPulseCc = 93;      // pulse TAP
constexpr int kEnableCc = 102;       // ENABLE held
constexpr int kSwitchHoldCc = 103;   // 103..107: SW0..SW4 held; 108: TAP held
constexpr int kSwitchToggleCc = 109; // 109..113: toggle SW0..SW4; 114: toggle TAP
constexpr int kSwitchPulseCc = 115;  // 115..119: pulse SW0..SW4

// Hands one output event to the host with the header every output event
// carries: its own size and type, time 0, no flags, the core event space.
// The host's answer is not looked at: a refused event is lost.
template <typename Event>
void pushOutputEvent(const clap_output_events* out, Event& event, uint16_t type) {
    if (!out->try_push) return;
    event.header = clap_event_header{sizeof(Event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    out->try_push(out, &event.header);
}

} // namespace

void FXCorePlugin::handleEvent(const clap_event_header* event) {
    if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    if (event->type == CLAP_EVENT_MIDI && event->size >= sizeof(clap_event_midi)) {
        handleMidi(reinterpret_cast<const clap_event_midi*>(event));
    } else if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof(clap_event_param_value)) {
        const auto* change = reinterpret_cast<const clap_event_param_value*>(event);
        params_.set(change->param_id, change->value);
    }
}

void FXCorePlugin::handleMidi(const clap_event_midi* event) {
    if (!event || (event->data[0] & 0xF0) != kControlChange) return;
    const int controller = event->data[1] & 0x7F;
    const int value = event->data[2] & 0x7F;
    const bool high = value >= 64;

    if (controller >= kPotCcFirst && controller < kPotCcFirst + kPotCount) {
        emitParamChange(potParamIdFor(controller - kPotCcFirst), double(value) / 127.0);
    } else if (controller == kTapPulseCc) {
        if (high) startMidiPulse(kTapSwitch);
    } else if (controller == kEnableCc) {
        emitParamChange(kParamEnable, high ? 1.0 : 0.0);
    } else if (controller >= kSwitchHoldCc && controller < kSwitchHoldCc + kSwitchCount) {
        emitParamChange(switchParamIdFor(controller - kSwitchHoldCc), high ? 1.0 : 0.0);
    } else if (controller >= kSwitchToggleCc && controller < kSwitchToggleCc + kSwitchCount) {
        if (high) {
            const uint32_t id = switchParamIdFor(controller - kSwitchToggleCc);
            emitParamChange(id, params_.value(id) >= 0.5 ? 0.0 : 1.0);
        }
    } else if (controller >= kSwitchPulseCc && controller < kSwitchPulseCc + kTapSwitch) {
        if (high) startMidiPulse(controller - kSwitchPulseCc);
    }
}

void FXCorePlugin::emitParamChange(uint32_t id, double value) {
    const std::optional<double> stored = params_.set(id, value);
    if (stored && outEvents_) pushParamValueEvent(outEvents_, id, *stored);
}

// A pulse that was running ends before the new one begins, so the host hears
// the switch go 0 and back to 1.
void FXCorePlugin::startMidiPulse(int index) {
    if (unsigned(index) >= unsigned(kSwitchCount)) return;
    const uint32_t id = switchParamIdFor(index);
    // At least one frame, so that every pulse ends even at absurdly low rates.
    if (switches_.startMidiPulse(index, std::max(1, framesFor(0.12)))) emitParamChange(id, 0.0);
    emitParamChange(id, 1.0);
}

void FXCorePlugin::pushParamValueEvent(const clap_output_events* out, uint32_t id, double value) {
    clap_event_param_value event{};
    event.param_id = id;
    event.cookie = nullptr;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    pushOutputEvent(out, event, CLAP_EVENT_PARAM_VALUE);
}

void FXCorePlugin::pushGestureEvent(const clap_output_events* out, uint16_t type, uint32_t id) {
    clap_event_param_gesture event{};
    event.param_id = id;
    pushOutputEvent(out, event, type);
}

} // namespace fxcoreplug
