/*
 * Keeps VSTGUI's fd and timer registrations as watches and places them with the host of the first
 * attached carrier, through the CLAP timer and fd extensions. attach places every watch when the
 * first carrier arrives. Detaching that carrier unregisters every watch with its host and places
 * them again with the next one, so timers get new host ids. The host's callbacks come in through
 * onTimer and onFd, which ignore every plug-in but the active carrier and find the placed watch by
 * id or fd. A watch whose placement failed stays listed, so placeAll retries it with a later
 * carrier.
 */
#include "HostRunLoop.h"

#include <algorithm>
#include <limits>

namespace fxcoreplug {

using VSTGUI::X11::IEventHandler;
using VSTGUI::X11::ITimerHandler;

const VSTGUI::SharedPointer<HostRunLoop>& HostRunLoop::shared() {
    // Built on the first call and shared by every instance in the binary.
    static const VSTGUI::SharedPointer<HostRunLoop> s_runLoop = create();
    return s_runLoop;
}

VSTGUI::SharedPointer<HostRunLoop> HostRunLoop::create() { return VSTGUI::makeOwned<HostRunLoop>(); }

std::optional<HostRunLoop::Carrier> HostRunLoop::carrierFor(const clap_plugin* plugin, const clap_host* host) {
    if (!plugin || !host || !host->get_extension) return std::nullopt;
    Carrier carrier;
    carrier.plugin = plugin;
    carrier.host = host;
    carrier.timers = static_cast<const clap_host_timer_support*>(host->get_extension(host, CLAP_EXT_TIMER_SUPPORT));
    carrier.fds = static_cast<const clap_host_posix_fd_support*>(host->get_extension(host, CLAP_EXT_POSIX_FD_SUPPORT));
    // Both extensions with their register and unregister functions are required: a host offering
    // timers alone gives no carrier.
    if (!carrier.timers || !carrier.timers->register_timer || !carrier.timers->unregister_timer) return std::nullopt;
    if (!carrier.fds || !carrier.fds->register_fd || !carrier.fds->unregister_fd) return std::nullopt;
    return carrier;
}

void HostRunLoop::attach(const Carrier& carrier) {
    const auto known =
        std::find_if(carriers.begin(), carriers.end(), [&](const Carrier& c) { return c.plugin == carrier.plugin; });
    // Attaching the same plug-in twice changes nothing, and the carriers keep their order.
    if (known != carriers.end()) return;
    carriers.push_back(carrier);
    // Only the first carrier's arrival places the watches; later carriers wait as successors.
    if (carriers.size() == 1) placeAll();
}

void HostRunLoop::detach(const clap_plugin* plugin) {
    const auto it =
        std::find_if(carriers.begin(), carriers.end(), [&](const Carrier& c) { return c.plugin == plugin; });
    if (it == carriers.end()) return;
    // A carrier that is not first holds nothing with its host, so erasing it is enough.
    if (it != carriers.begin()) {
        carriers.erase(it);
        return;
    }
    // The host of a plug-in that goes away must hold nothing of ours.
    unplaceAll();
    carriers.erase(it);
    // If no carrier is left, each place call returns false and the watches wait, unplaced, for the
    // next attach.
    placeAll();
}

void HostRunLoop::onTimer(const clap_plugin* plugin, clap_id timerId) {
    // Timer ids belong to the active carrier's host alone, so a call naming another plug-in cannot
    // match any watch.
    if (!plugin || plugin != activeCarrier()) return;
    for (const TimerWatch& watch : timerWatches) {
        if (watch.placed && watch.hostId == timerId) {
            // The handler may register or unregister while it runs: nothing
            // of the list is used after the call.
            ITimerHandler* handler = watch.handler;
            handler->onTimer();
            // A timer that drew may have waited for a reply from the X
            // server, and xcb keeps the events that came with it in its
            // queue, where the host's watch on the fd does not see them.
            dispatchWaitingEvents();
            return;
        }
    }
}

// The readiness flags are not looked at: any call for a placed fd runs its handler.
void HostRunLoop::onFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t) {
    if (!plugin || plugin != activeCarrier()) return;
    for (const FdWatch& watch : fdWatches) {
        if (watch.placed && watch.fd == fd) {
            IEventHandler* handler = watch.handler;
            handler->onEvent();
            return;
        }
    }
}

void HostRunLoop::dispatchWaitingEvents() {
    std::vector<IEventHandler*> handlers;
    // Handlers are copied first because onEvent may register or unregister, changing fdWatches
    // while it is walked.
    for (const FdWatch& watch : fdWatches) handlers.push_back(watch.handler);
    for (IEventHandler* handler : handlers) {
        // One handler's call may unregister another.
        const bool registered = std::any_of(fdWatches.begin(), fdWatches.end(),
                                            [&](const FdWatch& watch) { return watch.handler == handler; });
        if (registered) handler->onEvent();
    }
}

template <typename Watch>
bool HostRunLoop::addWatch(std::vector<Watch>& watches, const Watch& watch) {
    // Registering a handler again unplaces and drops its old watch, so each handler has at most
    // one watch, always at the end of the list.
    removeWatch(watches, watch.handler);
    watches.push_back(watch);
    // The result only says whether the host took it; the watch stays listed either way.
    return place(watches.back());
}

template <typename Watch, typename Handler>
bool HostRunLoop::removeWatch(std::vector<Watch>& watches, const Handler* handler) {
    const auto it =
        std::find_if(watches.begin(), watches.end(), [&](const Watch& watch) { return watch.handler == handler; });
    if (it == watches.end()) return false;
    unplace(*it);
    watches.erase(it);
    return true;
}

bool HostRunLoop::registerEventHandler(int fd, IEventHandler* handler) {
    return handler && addWatch(fdWatches, FdWatch{fd, handler, false});
}

bool HostRunLoop::unregisterEventHandler(IEventHandler* handler) { return removeWatch(fdWatches, handler); }

bool HostRunLoop::registerTimer(uint64_t intervalMs, ITimerHandler* handler) {
    if (!handler) return false;
    // TimerWatch holds 32 bits, so larger intervals saturate: 2^40 ms becomes 4294967295.
    const auto interval = uint32_t(std::min<uint64_t>(intervalMs, std::numeric_limits<uint32_t>::max()));
    return addWatch(timerWatches, TimerWatch{handler, interval, CLAP_INVALID_ID, false});
}

bool HostRunLoop::unregisterTimer(ITimerHandler* handler) { return removeWatch(timerWatches, handler); }

bool HostRunLoop::place(FdWatch& watch) {
    if (carriers.empty()) return false;
    const Carrier& c = carriers.front();
    watch.placed = c.fds->register_fd(c.host, watch.fd, CLAP_POSIX_FD_READ);
    return watch.placed;
}

bool HostRunLoop::place(TimerWatch& watch) {
    if (carriers.empty()) return false;
    const Carrier& c = carriers.front();
    clap_id id = CLAP_INVALID_ID;
    watch.placed = c.timers->register_timer(c.host, watch.intervalMs, &id);
    // An unplaced timer keeps CLAP_INVALID_ID, which onTimer never matches because it skips
    // unplaced watches.
    watch.hostId = watch.placed ? id : CLAP_INVALID_ID;
    return watch.placed;
}

void HostRunLoop::unplace(FdWatch& watch) {
    // Unregisters with the first carrier's host, where the watch was placed; detach therefore
    // unplaces before erasing that carrier.
    if (watch.placed && !carriers.empty()) carriers.front().fds->unregister_fd(carriers.front().host, watch.fd);
    watch.placed = false;
}

void HostRunLoop::unplace(TimerWatch& watch) {
    if (watch.placed && !carriers.empty())
        carriers.front().timers->unregister_timer(carriers.front().host, watch.hostId);
    watch.placed = false;
    watch.hostId = CLAP_INVALID_ID;
}

void HostRunLoop::placeAll() {
    // Only unplaced watches are placed, so a second call registers nothing twice.
    for (FdWatch& watch : fdWatches)
        if (!watch.placed) place(watch);
    for (TimerWatch& watch : timerWatches)
        if (!watch.placed) place(watch);
}

void HostRunLoop::unplaceAll() {
    for (FdWatch& watch : fdWatches) unplace(watch);
    for (TimerWatch& watch : timerWatches) unplace(watch);
}

} // namespace fxcoreplug
