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
#include "PanelTestSupport.h"
#include "TestPrograms.h"
#include "X11Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fxtest {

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

    // What the open editor's control with this tag shows; a failure without one.
    fxcoreplug::ShownControl control(int32_t tag) { return shownControl(editor(), tag); }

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
