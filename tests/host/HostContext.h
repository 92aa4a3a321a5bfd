#pragma once

// The host side of the CLAP ABI: the `clap_host` record a plug-in is created
// with, the host extensions it may ask for ("clap.params" and, when offered,
// "clap.thread-check"), and counters of every request the plug-in makes.

#include <clap/ext/params.h>
#include <clap/ext/thread-check.h>
#include <clap/host.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace fxhost {

class HostContext {
public:
    HostContext();
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    const clap_host* clapHost() const { return &host_; }

    // Which extensions the host offers.
    bool offerParams = true;
    bool offerThreadCheck = false;

    // Thread identities for "clap.thread-check": the main thread is the one
    // that built this object; the audio thread is whichever declares itself.
    void setAudioThread(std::thread::id id) { audioThread_ = id; }

    // Requests made by the plug-in. request_callback, request_process and
    // request_restart may come from any thread; the params calls come from
    // the main thread.
    std::atomic<int> callbackRequests{0};
    std::atomic<int> processRequests{0};
    std::atomic<int> restartRequests{0};
    std::atomic<bool> callbackPending{false};
    std::vector<clap_param_rescan_flags> rescans; // flags of each rescan, in order
    int clearRequests = 0;
    std::atomic<int> flushRequests{0};
    std::vector<const char*> extensionQueries; // ids the plug-in asked for

    void resetCounters();

private:
    static const void* getExtension(const clap_host* host, const char* id);
    static void requestRestart(const clap_host* host);
    static void requestProcess(const clap_host* host);
    static void requestCallback(const clap_host* host);
    static void paramsRescan(const clap_host* host, clap_param_rescan_flags flags);
    static void paramsClear(const clap_host* host, clap_id id, clap_param_clear_flags flags);
    static void paramsRequestFlush(const clap_host* host);
    static bool isMainThread(const clap_host* host);
    static bool isAudioThread(const clap_host* host);
    static HostContext* self(const clap_host* host) { return static_cast<HostContext*>(host->host_data); }

    clap_host host_;
    clap_host_params params_;
    clap_host_thread_check threadCheck_;
    std::thread::id mainThread_;
    std::thread::id audioThread_;
};

} // namespace fxhost
