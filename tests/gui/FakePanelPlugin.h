#pragma once

// A stand-in for the plug-in behind a PanelEditor: parameter values from a
// table, control names parsed from text, a mode count and user-output duties
// that the test sets, and a log of every edit the editor sends. Like the
// plug-in, it stores each value it is sent at once, so the editor's refresh
// reads back what the user set.

#include "ControlNames.h"
#include "PanelPlugin.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fxtest {

// One call the editor made.
struct PanelCall {
    enum class Kind { Begin, Set, SetValue, End, Trigger };
    Kind kind;
    uint32_t id;  // the parameter id; the switch index for Trigger
    double value; // Set (normalized) and SetValue; 0 for the others
    bool operator==(const PanelCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PanelCall& call);
using PanelCalls = std::vector<PanelCall>;

inline PanelCall beginCall(uint32_t id) { return {PanelCall::Kind::Begin, id, 0.0}; }
inline PanelCall setCall(uint32_t id, double normalized) { return {PanelCall::Kind::Set, id, normalized}; }
inline PanelCall setValueCall(uint32_t id, double value) { return {PanelCall::Kind::SetValue, id, value}; }
inline PanelCall endCall(uint32_t id) { return {PanelCall::Kind::End, id, 0.0}; }
inline PanelCall triggerCall(int index) { return {PanelCall::Kind::Trigger, uint32_t(index), 0.0}; }

class FakePanelPlugin final : public fxcoreplug::PanelPlugin {
public:
    // The control names parsed from `namesText` ("PANEL ...", "POT4 mode", ...).
    explicit FakePanelPlugin(const std::string& namesText);

    double paramValue(uint32_t id) const override;
    int selectedBankModeCount() const override { return modeCount; }
    const fxcoreplug::ControlNames& activeControlNames() const override { return names; }
    void readUserDuty(float duty[2]) override;
    void panelEditBegin(uint32_t id) override;
    // Stores `normalized` as the value: the panel's knobs and footswitches
    // drive parameters whose range is 0..1.
    void panelEditSetNormalized(uint32_t id, double normalized) override;
    void panelEditSetValue(uint32_t id, double value) override;
    void panelEditEnd(uint32_t id) override;
    void triggerSwitch(int index) override;

    // The calls logged since the last take; the log starts afresh.
    PanelCalls takeCalls();

    std::map<uint32_t, double> values; // an id not here reads 0
    fxcoreplug::ControlNames names;
    int modeCount = 3;
    float duty[2] = {0.f, 0.f}; // what every read gives
    int dutyReads = 0;
    PanelCalls calls;
};

} // namespace fxtest
