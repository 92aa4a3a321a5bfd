#pragma once

// Event lists for a CLAP host: an input list built by the caller (parameter
// values and modulation, gestures, MIDI, events of any space and type, each
// at a given frame) and an output list that records what the plug-in pushes,
// with a switch that makes it refuse pushes.

#include <clap/events.h>

#include <cstdint>
#include <vector>

namespace fxhost {

// Storage for one event of any of the kinds below, suitably aligned.
union AnyEvent {
    clap_event_header header;
    clap_event_param_value paramValue;
    clap_event_param_mod paramMod;
    clap_event_param_gesture gesture;
    clap_event_midi midi;
    clap_event_note note;
    clap_event_transport transport;
    unsigned char bytes[sizeof(clap_event_transport)];
};

class InputEvents {
public:
    InputEvents();
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    InputEvents& paramValue(uint32_t time, clap_id id, double value, uint16_t space = CLAP_CORE_EVENT_SPACE_ID);
    InputEvents& paramMod(uint32_t time, clap_id id, double amount);
    InputEvents& gestureBegin(uint32_t time, clap_id id);
    InputEvents& gestureEnd(uint32_t time, clap_id id);
    InputEvents& midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port = 0,
                      uint16_t space = CLAP_CORE_EVENT_SPACE_ID);
    // A control change on a MIDI channel 0..15.
    InputEvents& controlChange(uint32_t time, uint8_t controller, uint8_t value, uint8_t channel = 0);
    // Any event; its header's size is kept as given.
    InputEvents& add(const AnyEvent& event);

    void clear() { events_.clear(); }
    uint32_t size() const { return uint32_t(events_.size()); }
    const clap_input_events* list() const { return &list_; }

private:
    InputEvents& gesture(uint32_t time, clap_id id, uint16_t type);
    static uint32_t listSize(const clap_input_events* list);
    static const clap_event_header* listGet(const clap_input_events* list, uint32_t index);

    std::vector<AnyEvent> events_;
    clap_input_events list_;
};

class OutputEvents {
public:
    OutputEvents();
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    // While set, every push is refused (try_push returns false) and counted.
    bool refusePushes = false;
    uint32_t refusedCount = 0;

    const std::vector<AnyEvent>& events() const { return events_; }
    void clear() {
        events_.clear();
        refusedCount = 0;
    }
    // Room for n events, so that recording them allocates nothing.
    void reserve(size_t n) { events_.reserve(n); }
    const clap_output_events* list() const { return &list_; }

    // The recorded parameter-value events as (id, value), in push order.
    struct ParamChange {
        clap_id id;
        double value;
        bool operator==(const ParamChange&) const = default;
    };
    std::vector<ParamChange> paramChanges() const;
    // The recorded event types, in push order.
    std::vector<uint16_t> types() const;

private:
    static bool listTryPush(const clap_output_events* list, const clap_event_header* event);

    std::vector<AnyEvent> events_;
    clap_output_events list_;
};

} // namespace fxhost
