/*
 * Builds the `clap_host` record a plug-in is created with and answers its callbacks, each a static
 * function that finds its HostContext through `host_data` and bumps a counter or records flags.
 * Extensions are handed out only as the `offerParams` and `offerThreadCheck` flags allow at the
 * moment of the query.
 */
#include "HostContext.h"

#include <cstring>

namespace fxhost {

HostContext::HostContext() : mainThread_(std::this_thread::get_id()) {
    host_ = clap_host{};
    host_.clap_version = CLAP_VERSION;
    // Each static callback recovers the object from this pointer through self(), so the object
    // must stay at one address while the plug-in lives; copying is deleted.
    host_.host_data = this;
    host_.name = "fxcore test host";
    host_.vendor = "fxcore";
    host_.url = "https://host.example/fxcore";
    host_.version = "1.0";
    host_.get_extension = &HostContext::getExtension;
    host_.request_restart = &HostContext::requestRestart;
    host_.request_process = &HostContext::requestProcess;
    host_.request_callback = &HostContext::requestCallback;
    // Positional initialisation: the order must match the fields of `clap_host_params`, which are
    // rescan, clear and request_flush.
    params_ = {&HostContext::paramsRescan, &HostContext::paramsClear, &HostContext::paramsRequestFlush};
    threadCheck_ = {&HostContext::isMainThread, &HostContext::isAudioThread};
}

void HostContext::resetCounters() {
    callbackRequests = 0;
    processRequests = 0;
    restartRequests = 0;
    callbackPending = false;
    rescans.clear();
    clearRequests = 0;
    flushRequests = 0;
    extensionQueries.clear();
}

const void* HostContext::getExtension(const clap_host* host, const char* id) {
    HostContext* h = self(host);
    if (!id) return nullptr;
    // Only main-thread queries are recorded, since the vector is not atomic.
    if (h->mainThread_ == std::this_thread::get_id()) h->extensionQueries.push_back(id);
    // The returned pointers point into this object and stay valid only while it lives.
    if (h->offerParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &h->params_;
    if (h->offerThreadCheck && std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &h->threadCheck_;
    return nullptr;
}

void HostContext::requestRestart(const clap_host* host) { ++self(host)->restartRequests; }

void HostContext::requestProcess(const clap_host* host) { ++self(host)->processRequests; }

void HostContext::requestCallback(const clap_host* host) {
    ++self(host)->callbackRequests;
    self(host)->callbackPending = true;
}

void HostContext::paramsRescan(const clap_host* host, clap_param_rescan_flags flags) {
    self(host)->rescans.push_back(flags);
}

void HostContext::paramsClear(const clap_host* host, clap_id, clap_param_clear_flags) { ++self(host)->clearRequests; }

void HostContext::paramsRequestFlush(const clap_host* host) { ++self(host)->flushRequests; }

bool HostContext::isMainThread(const clap_host* host) { return self(host)->mainThread_ == std::this_thread::get_id(); }

// Until setAudioThread is called, `audioThread_` holds a default id that equals no running
// thread's, so this answers false.
bool HostContext::isAudioThread(const clap_host* host) {
    return self(host)->audioThread_ == std::this_thread::get_id();
}

} // namespace fxhost
