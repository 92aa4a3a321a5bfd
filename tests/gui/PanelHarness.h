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
    // The editor into the window of the last `open` again (open or closed).
    bool openAgain();

    // What the open editor's control with this tag shows; a failure without one.
    fxcoreplug::ShownControl control(int32_t tag) const { return shownControl(editor, tag); }
    // The lever position of the open editor's only toggle; a failure and -1
    // without one.
    int leverPosition() const { return fxtest::leverPosition(editor); }
    // A left click at a panel point; the calls it made (they stay in the log).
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
