// Panel edits towards the host: the editor's four calls store values at once
// and queue records in a single-producer single-consumer ring; the records
// leave as gesture and value output events when `process` or the parameter
// flush drains the ring.

#include "FXCorePlugin.h"

#include <cmath>

namespace fxcoreplug {

void FXCorePlugin::panelEditSetNormalized(uint32_t id, double normalized) {
    const ParamDef* def = ParameterStore::defFor(id);
    if (!def) return;
    const double v = def->minValue + normalized * (def->maxValue - def->minValue);
    const std::optional<double> stored = params_.set(id, v);
    if (!stored) return; // not a number: nothing changes, nothing is sent
    // The mapped value, before clamping; the host is never sent an infinity.
    queuePanelEdit(id, std::isfinite(v) ? v : *stored, kPanelEditValue);
}

void FXCorePlugin::panelEditSetValue(uint32_t id, double value) {
    if (const std::optional<double> stored = params_.set(id, value)) queuePanelEdit(id, *stored, kPanelEditValue);
}

void FXCorePlugin::panelEditBegin(uint32_t id) { queuePanelEdit(id, 0.0, kPanelEditBegin); }

void FXCorePlugin::panelEditEnd(uint32_t id) { queuePanelEdit(id, 0.0, kPanelEditEnd); }

// Producer: the main thread alone. A full ring (255 records) drops the record
// and asks for no flush.
void FXCorePlugin::queuePanelEdit(uint32_t id, double value, uint8_t flags) {
    if (!panelEdits_.push(PanelEdit{id, value, flags})) return;
    if (!host_ || !host_->get_extension) return;
    const auto* params = static_cast<const clap_host_params*>(host_->get_extension(host_, CLAP_EXT_PARAMS));
    if (params && params->request_flush) params->request_flush(host_);
}

// Consumer: `process` or the parameter flush, never both at once.
void FXCorePlugin::drainPanelEdits(const clap_output_events* out) {
    panelEdits_.drain([out](const PanelEdit& edit) {
        if (edit.flags & kPanelEditBegin) pushGestureEvent(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, edit.paramId);
        if (edit.flags & kPanelEditValue) pushParamValueEvent(out, edit.paramId, edit.value);
        if (edit.flags & kPanelEditEnd) pushGestureEvent(out, CLAP_EVENT_PARAM_GESTURE_END, edit.paramId);
    });
}

// Applies the host's events (their times are not looked at) and drains the
// ring. A missing input list counts as an empty one.
void FXCorePlugin::paramsFlush(const clap_input_events* in, const clap_output_events* out) {
    outEvents_ = out;
    const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i) handleEvent(in->get(in, i));
    if (out) drainPanelEdits(out);
    outEvents_ = nullptr;
}

} // namespace fxcoreplug
