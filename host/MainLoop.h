#pragma once

// The host's main loop: waits on the file descriptors that plug-ins watch
// through "clap.posix-fd-support" and fires the timers they registered
// through "clap.timer-support", calling each plug-in's on_fd and on_timer on
// this (the main) thread. Serves any number of plug-ins, each with its own
// HostContext.

#include "HostContext.h"

#include <clap/plugin.h>

#include <chrono>
#include <functional>
#include <vector>

namespace fxhost {

class MainLoop {
public:
    using Duration = std::chrono::milliseconds;

    // Serves `plugin`'s registrations with `host` until it is removed.
    void add(HostContext& host, const clap_plugin* plugin);
    // Forget the plug-in (before it is destroyed).
    void remove(const clap_plugin* plugin);

    // One pass: waits at most `maxWait` for a watched fd or the next timer,
    // then calls on_fd for every fd that is ready and on_timer for every
    // timer that is due. Returns how many calls it made.
    int runOnce(Duration maxWait);
    // Passes until `duration` has gone by.
    void runFor(Duration duration);
    // Passes until `done` answers true (asked before the first pass and
    // after each) or `timeout` has gone by; the last answer of `done`.
    bool runUntil(const std::function<bool()>& done, Duration timeout);

    // Calls made in all, by kind.
    int fdCalls = 0;
    int timerCalls = 0;

private:
    struct Client {
        HostContext* host;
        const clap_plugin* plugin;
    };
    // The client serving `plugin`, or null.
    const Client* clientOf(const clap_plugin* plugin) const;
    std::vector<Client> clients_;
};

} // namespace fxhost
