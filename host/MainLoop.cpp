/*
 * Pairs each plug-in with the HostContext holding its watched fds and timers, and calls their
 * posix-fd and timer callbacks. Each runOnce pass polls every watched fd with a timeout cut short
 * by the earliest timer, calls on_fd for the ready fds, then fires the due timers; runFor and
 * runUntil repeat passes. Any callback may add, remove or unregister, so each phase notes plug-ins
 * and ids first and looks them up again before each call.
 */
#include "MainLoop.h"

#include <clap/ext/timer-support.h>

#include <poll.h>

#include <algorithm>

namespace fxhost {

namespace {

using Clock = std::chrono::steady_clock;

// Hang-up and invalid-fd conditions count as CLAP_POSIX_FD_ERROR, so a closed descriptor reaches
// on_fd even when only reading was watched.
clap_posix_fd_flags_t flagsOf(short revents) {
    clap_posix_fd_flags_t flags = 0;
    if (revents & POLLIN) flags |= CLAP_POSIX_FD_READ;
    if (revents & POLLOUT) flags |= CLAP_POSIX_FD_WRITE;
    if (revents & (POLLERR | POLLHUP | POLLNVAL)) flags |= CLAP_POSIX_FD_ERROR;
    return flags;
}

short eventsOf(clap_posix_fd_flags_t flags) {
    short events = 0;
    if (flags & CLAP_POSIX_FD_READ) events |= POLLIN;
    if (flags & CLAP_POSIX_FD_WRITE) events |= POLLOUT;
    return events;
}

} // namespace

// Removing first keeps one client per plug-in, so re-adding replaces its host instead of doubling
// its calls.
void MainLoop::add(HostContext& host, const clap_plugin* plugin) {
    remove(plugin);
    clients_.push_back({&host, plugin});
}

void MainLoop::remove(const clap_plugin* plugin) {
    std::erase_if(clients_, [&](const Client& c) { return c.plugin == plugin; });
}

// The pointer is into clients_ and stays valid only until add or remove changes the vector.
const MainLoop::Client* MainLoop::clientOf(const clap_plugin* plugin) const {
    const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.plugin == plugin; });
    return it == clients_.end() ? nullptr : &*it;
}

int MainLoop::runOnce(Duration maxWait) {
    // What to wait for: every watched fd, and no longer than the next timer.
    std::vector<pollfd> polled;
    std::vector<const clap_plugin*> owners;
    Clock::time_point wakeUp = Clock::now() + maxWait;
    for (const Client& client : clients_) {
        for (const HostContext::WatchedFd& watched : client.host->fds) {
            polled.push_back({watched.fd, eventsOf(watched.flags), 0});
            owners.push_back(client.plugin);
        }
        for (const HostContext::Timer& timer : client.host->timers) wakeUp = std::min(wakeUp, timer.due);
    }
    // Adding 999 microseconds before the truncating cast rounds up to whole milliseconds, so poll
    // does not wake just short of a timer: with 2.3 ms left it waits 3 ms.
    const auto wait = std::chrono::duration_cast<Duration>(wakeUp - Clock::now() + std::chrono::microseconds(999));
    // An overdue timer gives a negative wait, which is clamped to 0 so poll returns at once.
    poll(polled.data(), polled.size(), int(std::max<Duration::rep>(wait.count(), 0)));

    int calls = 0;
    for (size_t i = 0; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        // A call may have removed the client or its fd since the poll.
        const Client* client = clientOf(owners[i]);
        if (!client) continue;
        // Skips an fd that its plug-in unregistered in an earlier on_fd of this pass.
        if (!client->host->watched(polled[i].fd)) continue;
        const auto* support = static_cast<const clap_plugin_posix_fd_support*>(
            client->plugin->get_extension(client->plugin, CLAP_EXT_POSIX_FD_SUPPORT));
        if (!support || !support->on_fd) continue;
        support->on_fd(client->plugin, polled[i].fd, flagsOf(polled[i].revents));
        ++calls;
        ++fdCalls;
    }

    // Due timers, by plug-in and id: a call may register, unregister or
    // remove anything.
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<const clap_plugin*, clap_id>> due;
    for (const Client& client : clients_) {
        for (HostContext::Timer& timer : client.host->timers) {
            if (timer.due > now) continue;
            // Rescheduled from now, not from the old due time: due at 100 ms, seen at 130 ms with
            // a 50 ms period, next due at 180 ms, so a late pass brings no burst of catch-up
            // calls.
            timer.due = now + std::chrono::milliseconds(timer.periodMs);
            due.emplace_back(client.plugin, timer.id);
        }
    }
    for (const auto& [plugin, id] : due) {
        const Client* client = clientOf(plugin);
        if (!client) continue;
        const auto& timers = client->host->timers;
        // Skips a timer that an earlier callback of this pass unregistered.
        if (std::none_of(timers.begin(), timers.end(), [&](const HostContext::Timer& t) { return t.id == id; }))
            continue;
        const auto* support =
            static_cast<const clap_plugin_timer_support*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
        if (!support || !support->on_timer) continue;
        support->on_timer(plugin, id);
        ++calls;
        ++timerCalls;
    }
    return calls;
}

void MainLoop::runFor(Duration duration) {
    const Clock::time_point end = Clock::now() + duration;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        runOnce(std::chrono::duration_cast<Duration>(end - now + std::chrono::microseconds(999)));
}

bool MainLoop::runUntil(const std::function<bool()>& done, Duration timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    while (!done()) {
        const Clock::time_point now = Clock::now();
        if (now >= end) return done();
        // At most 10 ms per pass, so `done` is asked often; near the deadline the wait is the time
        // left plus 1 ms, e.g. 3.4 ms left waits 4 ms.
        runOnce(std::min<Duration>(Duration(10), std::chrono::duration_cast<Duration>(end - now) + Duration(1)));
    }
    return true;
}

} // namespace fxhost
