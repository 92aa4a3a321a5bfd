// Opening the panel editor in a host's X11 window, as a host waits for it:
//   openEditor: the GUI extension's create + set_parent (layout, pictures,
//     knob frames, views, the frame's window embedded and mapped);
//   openEditorUntilDrawn: the same, then the host's main loop until the
//     window shows the panel (its pixels read back from the X server, so the
//     figure includes one read-back of about 1 MB).
// Needs an X display: run it under Xvfb, e.g. `xvfb-run -a bench/gui_bench`.
#include <benchmark/benchmark.h>

#include "FXCorePlugin.h"
#include "HostContext.h"
#include "MainLoop.h"
#include "X11Window.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using fxcoreplug::FXCorePlugin;

constexpr const char* kNoDisplay =
    "no X display (DISPLAY is not set): run under Xvfb, e.g. xvfb-run -a bench/gui_bench";

bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The panel is drawn once the window no longer shows its black background
// where the panel picture is (the lettering's blue field).
bool panelShown(const fxhost::X11Window& window) {
    const auto image = window.capture();
    if (!image) return false;
    const fxhost::Rgb p = image->at(197, 420);
    return p.red + p.green + p.blue > 60;
}

template <bool untilDrawn>
void openEditor(benchmark::State& state) {
    if (!hasDisplay()) {
        state.SkipWithError(kNoDisplay);
        return;
    }
    std::string error;
    auto window = fxhost::X11Window::open(394, 722, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    fxhost::HostContext host;
    FXCorePlugin plugin(host.clapHost());
    fxhost::MainLoop loop;
    loop.add(host, &plugin.clapPlugin);
    const clap_window parent = window->clapWindow();
    for (auto _ : state) {
        if (!plugin.guiCreate(CLAP_WINDOW_API_X11, false) || !plugin.guiSetParent(&parent)) {
            state.SkipWithError("the editor did not open");
            break;
        }
        if (untilDrawn && !loop.runUntil([&] { return panelShown(*window); }, std::chrono::seconds(5))) {
            state.SkipWithError("the panel was not drawn");
            break;
        }
        state.PauseTiming();
        plugin.guiDestroy();
        // The host's window shows black again before the next opening.
        loop.runFor(std::chrono::milliseconds(5));
        state.ResumeTiming();
    }
}
BENCHMARK(openEditor<false>)->Name("openEditor")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openEditor<true>)->Name("openEditorUntilDrawn")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
