#pragma once

// The plug-in as the panel editor sees it: what PanelEditor reads (parameter
// values, the running program's control names, the selected bank's mode
// count, the firmware's two user outputs) and the edits it sends back
// (gestures, values, footswitch presses). The editor knows nothing of the
// plug-in beyond this.
//
// The plug-in implements it for the editor it owns (FXCorePlugin's
// EditorLink), and the editor's tests with a table of values. Every call
// comes on the main thread, from the editor's controls and its refresh.

#include "ControlNames.h"

#include <cstdint>

namespace fxcoreplug {

class PanelPlugin {
public:
    // The parameter's value in its own range (pots and switches 0..1,
    // "Mode" a mode number); 0 for an id the plug-in does not have.
    virtual double paramValue(std::uint32_t id) const = 0;
    // How many modes (at least 1) the bank that "Program" selects has: the
    // mode toggle has three positions for three modes, two for fewer.
    virtual int selectedBankModeCount() const = 0;
    // What the running program's panel shows at each control place.
    virtual const ControlNames& activeControlNames() const = 0;
    // The fraction 0..1 of the time USER0 and USER1 were on since the
    // previous call, which starts the next measure; without audio in
    // between, the previous fractions again.
    virtual void readUserDuty(float duty[2]) = 0;

    // A panel edit: the user's edit of one control, as begin, any number of
    // values, end. The plug-in stores each value at once and passes all of
    // it to the host.
    virtual void panelEditBegin(std::uint32_t id) = 0;
    // A value 0..1 across the parameter's range (knobs, footswitches).
    virtual void panelEditSetNormalized(std::uint32_t id, double normalized) = 0;
    // A value in the parameter's own range (toggles: switches, pot steps,
    // "Mode").
    virtual void panelEditSetValue(std::uint32_t id, double value) = 0;
    virtual void panelEditEnd(std::uint32_t id) = 0;
    // A press of switch index 0..5 ("SW0".."SW4", "TAP") for the firmware,
    // beside the switch's value.
    virtual void triggerSwitch(int index) = 0;

protected:
    // Never deleted through this interface: the plug-in owns its side.
    ~PanelPlugin() = default;
};

} // namespace fxcoreplug
