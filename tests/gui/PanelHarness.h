#pragma once

// A PanelEditor on a FakePanelPlugin, without the plug-in: opened into a
// host's X11 window on the X server that $DISPLAY names, with the toolkit's
// run loop carried by a test host's main loop the way the plug-in's GUI
// extension carries it.

#include "FakePanelPlugin.h"
#include "HostContext.h"
#include "MainLoop.h"
#include "PanelEditor.h"
#include "PanelTestSupport.h"
#include "ToggleView.h"
#include "X11Window.h"

#include <clap/plugin.h>

#include <cstdint>
#include <memory>
#include <string>

namespace fxtest {

class PanelHarness {
public:
    // An editor, not yet open, on the control names parsed from `namesText`.
    explicit PanelHarness(const std::string& namesText);
    ~PanelHarness();
    PanelHarness(const PanelHarness&) = delete;
    PanelHarness& operator=(const PanelHarness&) = delete;

    // The editor into a new window; false (with a failure for a window that
    // would not open) when either fails.
    bool open();

    // The open editor's control with this tag (knobs and footswitches), or null.
    VSTGUI::CControl* control(int32_t tag) { return controlWithTag(editor, tag); }
    // The view of the open editor's only toggle; a failure and null without one.
    fxcoreplug::ToggleView* toggle();
    // A left click through the frame; the calls it made (they stay in the log).
    PanelCalls click(double x, double y);

    FakePanelPlugin plugin;
    fxhost::HostContext host; // timers and fds, served by `loop`
    fxhost::MainLoop loop;
    std::unique_ptr<fxhost::X11Window> window;
    fxcoreplug::PanelEditor editor{plugin};

private:
    // The plug-in record the host calls back, forwarding to the run loop.
    clap_plugin carrier{};
};

} // namespace fxtest
