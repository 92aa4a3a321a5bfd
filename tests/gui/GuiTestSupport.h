#pragma once

// Helpers for the editor's tests in a host's X11 window: a plug-in object in
// a host that offers timers and fds, its editor opened into a real window on
// the X server that $DISPLAY names (tools/run_tests.sh runs Xvfb), and the
// host-side record of what the editor sent.

#include "AudioBlock.h"
#include "FXCorePlugin.h"
#include "HostContext.h"
#include "HostEvents.h"
#include "MainLoop.h"
#include "PanelEditor.h"
#include "TestPrograms.h"
#include "X11Window.h"

#include "vstgui/lib/controls/ccontrol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Ends the test as skipped when there is no X display to open windows on.
#define FXTEST_REQUIRE_DISPLAY()                                                                                       \
    do {                                                                                                               \
        if (!fxtest::hasDisplay())                                                                                     \
            GTEST_SKIP() << "no X display (DISPLAY is not set); tools/run_tests.sh runs these under Xvfb";             \
    } while (false)

namespace fxtest {

bool hasDisplay();

// One output event as the host saw it.
struct HostEvent {
    uint16_t type; // CLAP_EVENT_PARAM_GESTURE_BEGIN, _VALUE or _GESTURE_END
    clap_id id;
    double value; // 0 for gestures
    bool operator==(const HostEvent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const HostEvent& event);
inline HostEvent gestureBegin(clap_id id) { return {CLAP_EVENT_PARAM_GESTURE_BEGIN, id, 0.0}; }
inline HostEvent valueEvent(clap_id id, double value) { return {CLAP_EVENT_PARAM_VALUE, id, value}; }
inline HostEvent gestureEnd(clap_id id) { return {CLAP_EVENT_PARAM_GESTURE_END, id, 0.0}; }
std::vector<HostEvent> hostEvents(const fxhost::OutputEvents& out);
using Events = std::vector<HostEvent>;

// Places on the panel of the compiled-in programs, "solvey-tavrin-classic":
// the footswitch SW4, the LED's centre, and pot place 104, where the toggles
// go, with the middles of its three bands and a point in each half.
inline constexpr double kFootswitchX = 197, kFootswitchY = 592;
inline constexpr uint32_t kLedX = 197, kLedY = 49;
inline constexpr double kToggleX = 197, kToggleUpY = 190, kToggleMiddleY = 214, kToggleDownY = 238;
inline constexpr double kToggleTopHalfY = 200, kToggleBottomHalfY = 230;

// A plug-in in a host with timers and fds, activated at 48000 Hz: on the
// compiled-in programs, or on a table of test programs.
class EditorHarness {
public:
    EditorHarness();
    explicit EditorHarness(std::vector<ProgramTable::Entry> programs);
    ~EditorHarness();

    // guiCreate and guiSetParent into a new window; false when either fails.
    bool open();
    fxcoreplug::PanelEditor& editor() { return *plugin->panelEditor(); }

    // The editor's control with this tag (knobs and footswitches), or null.
    VSTGUI::CControl* control(int32_t tag);
    // Sends a mouse event through the editor's frame, as the window system would.
    void mouseDown(double x, double y);
    void mouseMove(double x, double y); // with the left button held
    void mouseUp(double x, double y);

    // One block of `frames` frames with an output list; the events it sent.
    std::vector<HostEvent> process(uint32_t frames = 256);
    // The parameter flush with an empty input list; the events it sent.
    std::vector<HostEvent> flush();
    // Stores a value as a host event would, without telling the editor.
    void setParam(uint32_t id, double value);

    fxhost::HostContext host;
    std::unique_ptr<ProgramTable> table;
    std::unique_ptr<fxcoreplug::FXCorePlugin> plugin;
    std::unique_ptr<fxhost::X11Window> window;
    fxhost::MainLoop loop;
    fxhost::AudioBlock block{4096};
};

} // namespace fxtest
