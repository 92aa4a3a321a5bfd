/*
 * Builds CLAP input event lists from chained calls and records what a plug-in pushes into an
 * output list. Each event sits in an AnyEvent slot with its header first, so the list callbacks
 * hand out header addresses inside the vector; those addresses stay valid only until the next add
 * or clear. Each list struct carries `this` as ctx, which is why copying is deleted.
 */
#include "HostEvents.h"

#include <algorithm>
#include <cstring>

namespace fxhost {

namespace {

// Flags are left at zero on every event built here.
clap_event_header makeHeader(uint32_t size, uint32_t time, uint16_t space, uint16_t type) {
    clap_event_header h{};
    h.size = size;
    h.time = time;
    h.space_id = space;
    h.type = type;
    h.flags = 0;
    return h;
}

// A parameter event for every note, port, channel and key.
template <typename ParamEvent>
void addressEveryNote(ParamEvent& e) {
    // -1 in each field addresses every note, port, channel and key, so the event applies to the
    // parameter as a whole.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
}

} // namespace

InputEvents::InputEvents() : list_{this, &InputEvents::listSize, &InputEvents::listGet} {}

InputEvents& InputEvents::paramValue(uint32_t time, clap_id id, double value, uint16_t space) {
    AnyEvent e{};
    // The size is that of the concrete event struct, not of the union, so a plug-in that checks
    // the size sees the real event.
    e.paramValue.header = makeHeader(sizeof(clap_event_param_value), time, space, CLAP_EVENT_PARAM_VALUE);
    e.paramValue.param_id = id;
    addressEveryNote(e.paramValue);
    e.paramValue.value = value;
    return add(e);
}

InputEvents& InputEvents::paramMod(uint32_t time, clap_id id, double amount) {
    AnyEvent e{};
    e.paramMod.header = makeHeader(sizeof(clap_event_param_mod), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD);
    e.paramMod.param_id = id;
    addressEveryNote(e.paramMod);
    e.paramMod.amount = amount;
    return add(e);
}

InputEvents& InputEvents::gestureBegin(uint32_t time, clap_id id) {
    return gesture(time, id, CLAP_EVENT_PARAM_GESTURE_BEGIN);
}

InputEvents& InputEvents::gestureEnd(uint32_t time, clap_id id) {
    return gesture(time, id, CLAP_EVENT_PARAM_GESTURE_END);
}

InputEvents& InputEvents::gesture(uint32_t time, clap_id id, uint16_t type) {
    AnyEvent e{};
    e.gesture.header = makeHeader(sizeof(clap_event_param_gesture), time, CLAP_CORE_EVENT_SPACE_ID, type);
    // A gesture carries only the parameter id besides its header.
    e.gesture.param_id = id;
    return add(e);
}

InputEvents& InputEvents::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port,
                               uint16_t space) {
    AnyEvent e{};
    e.midi.header = makeHeader(sizeof(clap_event_midi), time, space, CLAP_EVENT_MIDI);
    e.midi.port_index = port;
    e.midi.data[0] = status;
    e.midi.data[1] = data1;
    e.midi.data[2] = data2;
    return add(e);
}

InputEvents& InputEvents::controlChange(uint32_t time, uint8_t controller, uint8_t value, uint8_t channel) {
    // 0xB0 is the control-change status; only the low four channel bits are kept, so channel 17
    // becomes 0xB1.
    return midi(time, uint8_t(0xB0 | (channel & 0x0F)), controller, value);
}

InputEvents& InputEvents::add(const AnyEvent& event) {
    events_.push_back(event);
    return *this;
}

uint32_t InputEvents::listSize(const clap_input_events* list) {
    return static_cast<const InputEvents*>(list->ctx)->size();
}

const clap_event_header* InputEvents::listGet(const clap_input_events* list, uint32_t index) {
    const auto* self = static_cast<const InputEvents*>(list->ctx);
    // An index past the end gives null instead of reading outside the vector.
    return index < self->events_.size() ? &self->events_[index].header : nullptr;
}

OutputEvents::OutputEvents() : list_{this, &OutputEvents::listTryPush} {}

bool OutputEvents::listTryPush(const clap_output_events* list, const clap_event_header* event) {
    auto* self = static_cast<OutputEvents*>(list->ctx);
    // A null event is counted as refused as well.
    if (self->refusePushes || !event) {
        ++self->refusedCount;
        return false;
    }
    AnyEvent copy{};
    // At most the union's size is copied: a larger claimed size is cut short, and a smaller event
    // leaves the remaining bytes zero.
    std::memcpy(copy.bytes, event, std::min<size_t>(event->size, sizeof(copy.bytes)));
    self->events_.push_back(copy);
    return true;
}

std::vector<OutputEvents::ParamChange> OutputEvents::paramChanges() const {
    std::vector<ParamChange> changes;
    // Parameter-value type numbers in other event spaces are skipped.
    for (const AnyEvent& e : events_)
        if (e.header.space_id == CLAP_CORE_EVENT_SPACE_ID && e.header.type == CLAP_EVENT_PARAM_VALUE)
            changes.push_back({e.paramValue.param_id, e.paramValue.value});
    return changes;
}

std::vector<uint16_t> OutputEvents::types() const {
    std::vector<uint16_t> t;
    // Every recorded event is listed, whatever its space.
    for (const AnyEvent& e : events_) t.push_back(e.header.type);
    return t;
}

} // namespace fxhost
