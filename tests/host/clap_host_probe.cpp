// A host process of its own, for the tests that must watch a whole process:
// what loading a bundle writes on standard output and standard error, and
// how its plug-in answers the GUI calls where no X server can be reached.
// (The editor's toolkit keeps its X connection for the life of the process,
// so a test process that has opened an editor cannot stand in for a machine
// without a display.)
//
// usage: clap_host_probe BUNDLE load|no-display|server-gone
//
//   load          loads the bundle and inits its entry, creates and inits
//                 the plug-in, destroys it and closes the bundle: a host's
//                 scan. Nothing else.
//   no-display    run where no X server can be reached: the GUI is refused
//                 at create and set_parent, and the plug-in plays and keeps
//                 its state exactly as a twin that was never asked for one.
//   server-gone   the GUI is created on an X server of the probe's own
//                 (Xvfb), which then ends: set_parent is refused and adds
//                 nothing with the host, destroy leaves it nothing, create
//                 is refused from then on, and the plug-in plays on.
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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

bool hostHoldsNothingNow(const HostContext& host) { return host.timers.empty() && host.fds.empty(); }

bool hostWasAskedForNothing(const HostContext& host) {
    return hostHoldsNothingNow(host) && host.timerRegistrations == 0 && host.fdRegistrations == 0;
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
    check(hostWasAskedForNothing(asked.host), "the host was asked for timers or fds");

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

// An X server of the probe's own (Xvfb), which it can take away.
class PrivateServer {
public:
    // Starts Xvfb on a free display and points DISPLAY at it; false (with
    // a message) when it does not come up.
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return fail("no pipe");
        const std::string displayFd = std::to_string(fds[1]);
        const char* args[] = {"Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
                              "tcp",  nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(args), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            pid_ = -1;
            return fail("Xvfb did not start");
        }
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return fail("Xvfb gave no display number");
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    // Ends the server and waits for it to go.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ~PrivateServer() { stop(); }

private:
    static bool fail(const char* what) {
        std::fprintf(stderr, "clap_host_probe: %s\n", what);
        return false;
    }
    pid_t pid_ = -1;
};

// The GUI created on an X server that then goes away: set_parent is refused
// and adds nothing with the host, destroy leaves the host nothing, a new
// create is refused, and the plug-in plays on.
int serverGone(const ClapBundle& bundle) {
    PrivateServer server;
    if (!server.start()) return 2;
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
    const clap_window parent = window->clapWindow();
    server.stop();

    const int timersBefore = asked.host.timerRegistrations;
    const int fdsBefore = asked.host.fdRegistrations;
    check(!gui.setParent(parent), "set_parent gave true with the X server gone");
    check(asked.host.timerRegistrations == timersBefore && asked.host.fdRegistrations == fdsBefore,
          "a refused set_parent registered timers or fds with the host");
    check(!gui.setParent(parent), "a second set_parent gave true with the X server gone");
    gui.destroy();
    check(hostHoldsNothingNow(asked.host), "destroy left timers or fds with the host");
    check(!gui.create(), "create gave true with the X server gone");
    check(hostHoldsNothingNow(asked.host), "a refused create left timers or fds with the host");
    check(play(*asked.plugin).size() == size_t(kBlocks) * kBlock * 2, "the plug-in did not play");
    return s_failures == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: clap_host_probe BUNDLE load|no-display|server-gone\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string road = argv[2];
    if (road != "load" && road != "no-display" && road != "server-gone") return usage();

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
    return serverGone(*bundle);
}
