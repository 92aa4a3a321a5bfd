// Panel edits towards the host: the editor's four calls store values at once
// and queue records in a single-producer single-consumer ring; the records
// leave as gesture and value output events when `process` or the parameter
// flush drains the ring.

#include "FXCorePlugin.h"

#include <cmath>

namespace fxcoreplug {

namespace {
constexpr size_t kRingMask = FXCorePlugin::kGuiRingSize - 1;
static_assert((FXCorePlugin::kGuiRingSize & kRingMask) == 0, "the ring size is a power of two");
} // namespace

void FXCorePlugin::guiSetParam(uint32_t id, double normalized) {
    const ParamDef* def = defFor(id);
    if (!def) return;
    const double v = def->minValue + normalized * (def->maxValue - def->minValue);
    const std::optional<double> stored = storeParam(id, v);
    if (!stored) return; // not a number: nothing changes, nothing is sent
    // The mapped value, before clamping; the host is never sent an infinity.
    pushGuiChange(id, std::isfinite(v) ? v : *stored, kGuiValue);
}

void FXCorePlugin::guiSetParamValue(uint32_t id, double value) {
    if (const std::optional<double> stored = storeParam(id, value)) pushGuiChange(id, *stored, kGuiValue);
}

void FXCorePlugin::guiBeginGesture(uint32_t id) { pushGuiChange(id, 0.0, kGuiBegin); }

void FXCorePlugin::guiEndGesture(uint32_t id) { pushGuiChange(id, 0.0, kGuiEnd); }

// Producer: the main thread alone. A full ring (255 records) drops the record
// and asks for no flush.
void FXCorePlugin::pushGuiChange(uint32_t id, double value, uint8_t flags) {
    const size_t write = guiWrite.load(std::memory_order_relaxed);
    const size_t next = (write + 1) & kRingMask;
    if (next == guiRead.load(std::memory_order_acquire)) return;
    guiRing[write] = GuiChange{id, value, flags};
    guiWrite.store(next, std::memory_order_release);

    if (!host || !host->get_extension) return;
    const auto* params = static_cast<const clap_host_params*>(host->get_extension(host, CLAP_EXT_PARAMS));
    if (params && params->request_flush) params->request_flush(host);
}

// Consumer: `process` or the parameter flush, never both at once. Records
// queued while it runs wait for the next drain.
void FXCorePlugin::drainGuiQueue(const clap_output_events* out) {
    if (!out) return;
    size_t read = guiRead.load(std::memory_order_relaxed);
    const size_t write = guiWrite.load(std::memory_order_acquire);
    while (read != write) {
        const GuiChange& change = guiRing[read];
        if (change.flags & kGuiBegin) pushGestureEvent(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, change.paramId);
        if (change.flags & kGuiValue) pushParamValueEvent(out, change.paramId, change.value);
        if (change.flags & kGuiEnd) pushGestureEvent(out, CLAP_EVENT_PARAM_GESTURE_END, change.paramId);
        read = (read + 1) & kRingMask;
    }
    guiRead.store(write, std::memory_order_release);
}

// Applies the host's events (their times are not looked at) and drains the
// ring. A missing input list counts as an empty one.
void FXCorePlugin::paramsFlush(const clap_input_events* in, const clap_output_events* out) {
    outEvents = out;
    const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i) handleEvent(in->get(in, i));
    if (out) drainGuiQueue(out);
    outEvents = nullptr;
}

} // namespace fxcoreplug
