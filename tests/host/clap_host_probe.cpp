// A host process of its own, for the tests that must watch a whole process:
// what loading a bundle writes on standard output and standard error, and
// how its plug-in answers the GUI calls where no X server can be reached.
// (The editor's toolkit keeps its X connection for the life of the process,
// so a test process that has opened an editor cannot stand in for a machine
// without a display.)
//
// usage: clap_host_probe BUNDLE load
//        clap_host_probe BUNDLE no-display
//        clap_host_probe BUNDLE display-lost unset|DISPLAY
//
//   load          loads the bundle and inits its entry, creates and inits
//                 the plug-in, destroys it and closes the bundle: a host's
//                 scan. Nothing else.
//   no-display    run where no X server can be reached: the GUI is refused
//                 at create and set_parent, and the plug-in plays and keeps
//                 its state exactly as a twin that was never asked for one.
//   display-lost  run with an X server: the GUI is created, then DISPLAY is
//                 unset or set to the given value before set_parent, which
//                 is refused and leaves nothing with the host; with DISPLAY
//                 back, set_parent opens the editor.
//
// Says nothing and exits 0 when every check holds; otherwise one line per
// failed check on standard error and exit 1. Exit 2: wrong use, or the
// bundle or its plug-in could not be made.

#include "AudioBlock.h"
#include "ClapBundle.h"
#include "HostContext.h"
#include "HostEvents.h"
#include "MemoryStreams.h"
#include "PluginGui.h"
#include "PluginInstance.h"
#include "X11Window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using fxhost::AudioBlock;
using fxhost::ClapBundle;
using fxhost::HostContext;
using fxhost::PluginGui;
using fxhost::PluginInstance;

constexpr uint32_t kBlock = 256;
constexpr int kBlocks = 40;
constexpr double kRate = 48000.0;

int s_failures = 0;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "clap_host_probe: %s\n", what);
    ++s_failures;
}

// A plug-in of the bundle in a host of its own.
struct Instance {
    HostContext host;
    std::unique_ptr<PluginInstance> plugin;
};

bool make(const ClapBundle& bundle, Instance& instance) {
    std::string error;
    instance.plugin = PluginInstance::create(bundle, instance.host, nullptr, error);
    if (!instance.plugin) std::fprintf(stderr, "clap_host_probe: %s\n", error.c_str());
    return instance.plugin != nullptr;
}

// A parent window id that no one made: the GUI must not get as far as
// looking at it.
clap_window madeUpWindow() {
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = 0x200001;
    return window;
}

bool hostHoldsNothing(const HostContext& host) {
    return host.timers.empty() && host.fds.empty() && host.timerRegistrations == 0 && host.fdRegistrations == 0;
}

// Both channels of every block: a 220 Hz sine in, REVERB at 0.8 from the
// first frame.
std::vector<float> play(PluginInstance& plugin) {
    std::vector<float> out;
    if (!plugin.activate(kRate, 1, kBlock) || !plugin.startProcessing()) return out;
    AudioBlock block(kBlock);
    for (int b = 0; b < kBlocks; ++b) {
        for (uint32_t i = 0; i < kBlock; ++i) {
            const float x = 0.5f * float(std::sin(2.0 * M_PI * 220.0 * double(b * kBlock + i) / kRate));
            block.input(0)[i] = block.input(1)[i] = x;
        }
        fxhost::InputEvents events;
        if (b == 0) events.paramValue(0, 100, 0.8);
        plugin.process(block.process(kBlock, events.list(), nullptr));
        for (int ch = 0; ch < 2; ++ch) out.insert(out.end(), block.output(ch).begin(), block.output(ch).end());
    }
    plugin.stopProcessing();
    plugin.deactivate();
    return out;
}

std::vector<uint8_t> saved(PluginInstance& plugin) {
    fxhost::MemoryOStream out;
    if (!plugin.saveState(out)) return {};
    return out.bytes;
}

// The GUI refused at every step; the plug-in then plays, saves and loads
// as its twin, which no one asked for a GUI.
int noDisplay(const ClapBundle& bundle) {
    Instance asked, twin;
    if (!make(bundle, asked) || !make(bundle, twin)) return 2;
    PluginGui gui(asked.plugin->plugin());
    check(gui.extension() != nullptr, "no clap.gui");
    check(!gui.create(), "create gave true without an X server");
    check(!gui.create(), "a second create gave true without an X server");
    check(!gui.setParent(madeUpWindow()), "set_parent gave true without an X server");
    check(!gui.show(), "show gave true without an editor");
    const auto size = gui.size();
    check(size && size->first == 394 && size->second == 722, "get_size is not 394 x 722");
    gui.destroy();
    check(hostHoldsNothing(asked.host), "the host was asked for timers or fds");

    const std::vector<float> played = play(*asked.plugin);
    const std::vector<float> twinPlayed = play(*twin.plugin);
    check(played.size() == size_t(kBlocks) * kBlock * 2, "the plug-in did not play");
    check(played == twinPlayed, "the plug-in played otherwise than its twin");
    double energy = 0.0;
    for (float s : played) energy += double(s) * double(s);
    check(std::isfinite(energy) && energy > 1.0, "the plug-in played silence or worse");
    check(asked.plugin->paramValue(100) == 0.8, "REVERB is not at 0.8");

    const std::vector<uint8_t> state = saved(*asked.plugin);
    check(!state.empty(), "the state was not saved");
    check(state == saved(*twin.plugin), "the state differs from the twin's");
    fxhost::MemoryIStream in(state);
    check(asked.plugin->loadState(in), "the saved state was not loaded back");
    check(saved(*asked.plugin) == state, "the state changed on loading it back");
    return s_failures == 0 ? 0 : 1;
}

// Created with an X server; DISPLAY taken away before set_parent.
int displayLost(const ClapBundle& bundle, const char* lostDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "clap_host_probe: display-lost needs DISPLAY\n");
        return 2;
    }
    const std::string original = display;
    std::string error;
    auto window = fxhost::X11Window::open(394, 722, error);
    if (!window) {
        std::fprintf(stderr, "clap_host_probe: %s\n", error.c_str());
        return 2;
    }
    Instance asked;
    if (!make(bundle, asked)) return 2;
    PluginGui gui(asked.plugin->plugin());
    check(gui.create(), "create gave false with an X server");
    if (std::strcmp(lostDisplay, "unset") == 0)
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", lostDisplay, 1);
    check(!gui.setParent(window->clapWindow()), "set_parent gave true without an X server");
    check(hostHoldsNothing(asked.host), "a refused set_parent left timers or fds with the host");
    check(window->children().empty(), "a refused set_parent left a window");

    setenv("DISPLAY", original.c_str(), 1);
    check(gui.setParent(window->clapWindow()), "set_parent gave false with the X server back");
    check(window->children().size() == 1, "the editor's window is not in the parent");
    check(asked.host.fds.size() == 1, "the X connection is not watched");
    gui.destroy();
    check(asked.host.timers.empty() && asked.host.fds.empty(), "destroy left timers or fds with the host");
    check(window->children().empty(), "destroy left the editor's window");
    check(play(*asked.plugin).size() == size_t(kBlocks) * kBlock * 2, "the plug-in did not play");
    return s_failures == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: clap_host_probe BUNDLE load|no-display|display-lost unset|DISPLAY\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string road = argv[2];
    if (road == "display-lost" ? argc != 4 : argc != 3) return usage();
    if (road != "load" && road != "no-display" && road != "display-lost") return usage();

    std::string error;
    auto bundle = ClapBundle::open(argv[1], error);
    if (!bundle) {
        std::fprintf(stderr, "clap_host_probe: %s\n", error.c_str());
        return 2;
    }
    if (road == "load") {
        Instance scanned;
        return make(*bundle, scanned) ? 0 : 2;
    }
    if (road == "no-display") return noDisplay(*bundle);
    return displayLost(*bundle, argv[3]);
}
