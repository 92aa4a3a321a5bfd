#include "PanelHarness.h"

#include "HostRunLoop.h"

#include <clap/ext/timer-support.h>

#include <cstddef>
#include <cstring>

namespace fxtest {

namespace {

// The host's main loop calls these on the carrier record; they land in the
// toolkit's run loop, as the plug-in's timer and fd extensions do.
void carrierOnTimer(const clap_plugin* plugin, clap_id timerId) {
    fxcoreplug::HostRunLoop::shared()->onTimer(plugin, timerId);
}

void carrierOnFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags) {
    fxcoreplug::HostRunLoop::shared()->onFd(plugin, fd, flags);
}

const clap_plugin_timer_support s_timerSupport = {carrierOnTimer};
const clap_plugin_posix_fd_support s_fdSupport = {carrierOnFd};

const void* carrierExtension(const clap_plugin*, const char* id) {
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &s_timerSupport;
    if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &s_fdSupport;
    return nullptr;
}

} // namespace

PanelHarness::PanelHarness(const std::string& namesText) : plugin(namesText) {
    carrier.get_extension = carrierExtension;
    fxcoreplug::HostRunLoop::shared()->attach(*fxcoreplug::HostRunLoop::carrierFor(&carrier, host.clapHost()));
    loop.add(host, &carrier);
}

PanelHarness::~PanelHarness() {
    // The editor's registrations go while their host is still here.
    editor.close();
    loop.remove(&carrier);
    fxcoreplug::HostRunLoop::shared()->detach(&carrier);
}

bool PanelHarness::open() {
    window = openPanelWindow();
    if (!window) return false;
    return editor.open(reinterpret_cast<void*>(uintptr_t(window->id())));
}

bool PanelHarness::openAgain() { return window && editor.open(reinterpret_cast<void*>(uintptr_t(window->id()))); }

PanelCalls PanelHarness::click(double x, double y) {
    const size_t before = plugin.calls.size();
    editor.clickAt(x, y);
    return PanelCalls(plugin.calls.begin() + std::ptrdiff_t(before), plugin.calls.end());
}

} // namespace fxtest
