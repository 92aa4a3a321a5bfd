/*
 * Fills in the clap_host record and the host extension tables with static functions that find this
 * object again through host_data. It then records each call the plug-in makes in the public
 * counters, vectors and timer and fd lists. The thread that constructs the object counts as the
 * main thread for thread checks. getExtension reads the offer flags on each query, so a changed
 * flag only affects later queries.
 */
#include "HostContext.h"

#include <algorithm>
#include <cstring>

namespace fxhost {

HostContext::HostContext() : mainThread_(std::this_thread::get_id()) {
    host_ = clap_host{};
    host_.clap_version = CLAP_VERSION;
    // Every static callback finds this object through self, so the object must stay at this
    // address while a plug-in holds the record; copying is deleted.
    host_.host_data = this;
    host_.name = "fxcore test host";
    host_.vendor = "fxcore";
    host_.url = "https://host.example/fxcore";
    host_.version = "1.0";
    host_.get_extension = &HostContext::getExtension;
    host_.request_restart = &HostContext::requestRestart;
    host_.request_process = &HostContext::requestProcess;
    host_.request_callback = &HostContext::requestCallback;
    // Each table is filled in the member order of its CLAP struct.
    params_ = {&HostContext::paramsRescan, &HostContext::paramsClear, &HostContext::paramsRequestFlush};
    threadCheck_ = {&HostContext::isMainThread, &HostContext::isAudioThread};
    timerSupport_ = {&HostContext::registerTimer, &HostContext::unregisterTimer};
    posixFdSupport_ = {&HostContext::registerFd, &HostContext::modifyFd, &HostContext::unregisterFd};
}

// Clears only the request records: timers, fds, the offer flags and nextTimerId_ stay, so timer
// ids keep rising across resets.
void HostContext::resetCounters() {
    callbackRequests = 0;
    processRequests = 0;
    restartRequests = 0;
    callbackPending = false;
    rescans.clear();
    clearRequests = 0;
    flushRequests = 0;
    extensionQueries.clear();
    timerRegistrations = 0;
    fdRegistrations = 0;
}

const void* HostContext::getExtension(const clap_host* host, const char* id) {
    HostContext* h = self(host);
    // A null id is answered with null and is not recorded.
    if (!id) return nullptr;
    // Only main-thread queries are recorded, because the vector has no lock. It stores the
    // plug-in's pointer, so the string must stay valid for as long as it is read.
    if (h->mainThread_ == std::this_thread::get_id()) h->extensionQueries.push_back(id);
    if (h->offerParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &h->params_;
    if (h->offerThreadCheck && std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &h->threadCheck_;
    if (h->offerTimerSupport && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &h->timerSupport_;
    if (h->offerPosixFdSupport && std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &h->posixFdSupport_;
    return nullptr;
}

void HostContext::requestRestart(const clap_host* host) { ++self(host)->restartRequests; }

void HostContext::requestProcess(const clap_host* host) { ++self(host)->processRequests; }

void HostContext::requestCallback(const clap_host* host) {
    ++self(host)->callbackRequests;
    // The pending flag stays set until whoever serves the callback clears it.
    self(host)->callbackPending = true;
}

void HostContext::paramsRescan(const clap_host* host, clap_param_rescan_flags flags) {
    HostContext* h = self(host);
    h->rescans.push_back(flags);
    // The listener runs synchronously inside the plug-in's rescan call, after the flags have been
    // appended.
    if (h->rescanListener) h->rescanListener->onRescan(flags);
}

void HostContext::paramsClear(const clap_host* host, clap_id, clap_param_clear_flags) { ++self(host)->clearRequests; }

void HostContext::paramsRequestFlush(const clap_host* host) { ++self(host)->flushRequests; }

bool HostContext::registerTimer(const clap_host* host, uint32_t periodMs, clap_id* timerId) {
    HostContext* h = self(host);
    if (!timerId) return false;
    *timerId = h->nextTimerId_++;
    // The first firing is one period after registration: a 50 ms timer registered at t is due at
    // t+50ms. Ids start at 1 and are not reused.
    h->timers.push_back({*timerId, periodMs, std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs)});
    ++h->timerRegistrations;
    return true;
}

bool HostContext::unregisterTimer(const clap_host* host, clap_id timerId) {
    // An unknown or already removed id gives false.
    return std::erase_if(self(host)->timers, [&](const Timer& t) { return t.id == timerId; }) > 0;
}

HostContext::WatchedFd* HostContext::watched(int fd) {
    const auto it = std::find_if(fds.begin(), fds.end(), [&](const WatchedFd& w) { return w.fd == fd; });
    return it == fds.end() ? nullptr : &*it;
}

bool HostContext::registerFd(const clap_host* host, int fd, clap_posix_fd_flags_t flags) {
    HostContext* h = self(host);
    // A negative fd, or one already watched, is refused; changing its flags goes through modifyFd.
    if (fd < 0 || h->watched(fd)) return false;
    h->fds.push_back({fd, flags});
    ++h->fdRegistrations;
    return true;
}

bool HostContext::modifyFd(const clap_host* host, int fd, clap_posix_fd_flags_t flags) {
    WatchedFd* watched = self(host)->watched(fd);
    if (!watched) return false;
    watched->flags = flags;
    return true;
}

bool HostContext::unregisterFd(const clap_host* host, int fd) {
    return std::erase_if(self(host)->fds, [&](const WatchedFd& w) { return w.fd == fd; }) > 0;
}

bool HostContext::isMainThread(const clap_host* host) { return self(host)->mainThread_ == std::this_thread::get_id(); }

bool HostContext::isAudioThread(const clap_host* host) {
    // Until setAudioThread is called, the stored id is the default one, which matches no running
    // thread, so every caller gets false.
    return self(host)->audioThread_.load() == std::this_thread::get_id();
}

} // namespace fxhost
