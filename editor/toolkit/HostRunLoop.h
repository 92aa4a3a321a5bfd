#pragma once

// Linux: the event loop VSTGUI's X11 layer needs, served by the CLAP hosts.
//
// VSTGUI has no loop of its own on X11: it hands its X server connection's
// file descriptor and its timers to an X11::IRunLoop. This one passes them on
// to a host's main loop through the host's "clap.timer-support" and
// "clap.posix-fd-support", and the host calls back the plug-in's on_timer and
// on_fd, which land here.
//
// VSTGUI keeps one run loop for the whole process (the first open frame's,
// until the last frame closes), while each plug-in instance has a host
// interface of its own that goes away with the instance. So there is one
// HostRunLoop per binary. Every instance with a GUI attaches itself as a
// carrier; the registrations live here and are placed with the first
// carrier's host, and when that carrier detaches they move, under new host
// ids, to the next one. Registrations made while no carrier is attached wait
// for the next one.
//
// Main thread only, like everything it serves.

#include "ClapExtensions.h"

#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin.h>

#include "vstgui/lib/platform/platform_x11.h"
#include "vstgui/lib/vstguibase.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace fxcoreplug {

class HostRunLoop final : public VSTGUI::AtomicReferenceCounted, public VSTGUI::X11::IRunLoop {
public:
    // One plug-in instance whose host offers timers and fd watching.
    struct Carrier {
        const clap_plugin* plugin = nullptr;
        const clap_host* host = nullptr;
        const clap_host_timer_support* timers = nullptr;
        const clap_host_posix_fd_support* fds = nullptr;
    };

    // The binary's one run loop.
    static const VSTGUI::SharedPointer<HostRunLoop>& shared();
    // Another, on its own (for tests).
    static VSTGUI::SharedPointer<HostRunLoop> create();

    // The carrier for `plugin` when `host` offers both extensions with every
    // function; nothing otherwise.
    static std::optional<Carrier> carrierFor(const clap_plugin* plugin, const clap_host* host);

    // Adds a carrier (a plug-in already attached is left as it is).
    void attach(const Carrier& carrier);
    // Removes the plug-in's carrier; what its host held moves to the next.
    void detach(const clap_plugin* plugin);

    // The host's calls back into the plug-in, handed over.
    void onTimer(const clap_plugin* plugin, clap_id timerId);
    void onFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags);

    // Runs every fd handler once, as if its fd were ready: for events that a
    // round trip on the connection has already read off the socket. Done
    // after every timer call too.
    void dispatchWaitingEvents();

    // VSTGUI::X11::IRunLoop. The answers say whether the host took the
    // registration; a registration is kept either way and placed again with
    // the next carrier.
    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t intervalMs, VSTGUI::X11::ITimerHandler* handler) override;
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    size_t carrierCount() const { return carriers.size(); }
    size_t fdWatchCount() const { return fdWatches.size(); }
    size_t timerWatchCount() const { return timerWatches.size(); }
    // The plug-in whose host holds the registrations, or null.
    const clap_plugin* activeCarrier() const { return carriers.empty() ? nullptr : carriers.front().plugin; }

private:
    struct FdWatch {
        int fd;
        VSTGUI::X11::IEventHandler* handler;
        bool placed; // registered with the first carrier's host
    };
    struct TimerWatch {
        VSTGUI::X11::ITimerHandler* handler;
        uint32_t intervalMs;
        clap_id hostId; // the first carrier's host's id, while placed
        bool placed;
    };

    // A handler's registration replaces the one it held; both kinds alike.
    template <typename Watch>
    bool addWatch(std::vector<Watch>& watches, const Watch& watch);
    template <typename Watch, typename Handler>
    bool removeWatch(std::vector<Watch>& watches, const Handler* handler);

    bool place(FdWatch& watch);
    bool place(TimerWatch& watch);
    void unplace(FdWatch& watch);
    void unplace(TimerWatch& watch);
    void placeAll();
    void unplaceAll();

    std::vector<Carrier> carriers; // the first one holds the registrations
    std::vector<FdWatch> fdWatches;
    std::vector<TimerWatch> timerWatches;
};

} // namespace fxcoreplug
