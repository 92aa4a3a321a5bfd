/*
 * Records each edit the editor sends as a PanelCall in `calls` and stores the values from both set
 * methods in `values`, which paramValue reads back. takeCalls hands the log over and leaves it
 * empty.
 */
#include "FakePanelPlugin.h"

namespace fxtest {

std::ostream& operator<<(std::ostream& os, const PanelCall& call) {
    switch (call.kind) {
    case PanelCall::Kind::Begin: return os << "begin(" << call.id << ")";
    case PanelCall::Kind::Set: return os << "set(" << call.id << ", " << call.value << ")";
    case PanelCall::Kind::SetValue: return os << "setValue(" << call.id << ", " << call.value << ")";
    case PanelCall::Kind::End: return os << "end(" << call.id << ")";
    case PanelCall::Kind::Trigger: return os << "trigger(" << call.id << ")";
    }
    // Reached only for a kind outside the five cases, so the number still prints.
    return os << "call kind " << int(call.kind);
}

FakePanelPlugin::FakePanelPlugin(const std::string& namesText) : names(fxcoreplug::ControlNames::parse(namesText)) {}

double FakePanelPlugin::paramValue(uint32_t id) const {
    const auto it = values.find(id);
    return it == values.end() ? 0.0 : it->second;
}

void FakePanelPlugin::readUserDuty(float out[2]) {
    out[0] = duty[0];
    out[1] = duty[1];
    // Counts the reads so a test can check how often the editor polled the duties.
    ++dutyReads;
}

void FakePanelPlugin::panelEditBegin(uint32_t id) { calls.push_back(beginCall(id)); }

void FakePanelPlugin::panelEditSetNormalized(uint32_t id, double normalized) {
    values[id] = normalized;
    calls.push_back(setCall(id, normalized));
}

void FakePanelPlugin::panelEditSetValue(uint32_t id, double value) {
    values[id] = value;
    calls.push_back(setValueCall(id, value));
}

void FakePanelPlugin::panelEditEnd(uint32_t id) { calls.push_back(endCall(id)); }

void FakePanelPlugin::triggerSwitch(int index) { calls.push_back(triggerCall(index)); }

PanelCalls FakePanelPlugin::takeCalls() {
    PanelCalls taken;
    // Swapping moves the whole log out and leaves `calls` empty in one step.
    taken.swap(calls);
    return taken;
}

} // namespace fxtest
