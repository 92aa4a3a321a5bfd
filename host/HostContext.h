#pragma once

// The host side of the CLAP ABI: the `clap_host` record a plug-in is created
// with, the host extensions it may ask for ("clap.params", "clap.timer-support",
// "clap.posix-fd-support" and, when offered, "clap.thread-check"), and
// counters of every request the plug-in makes. The timers and watched fds are
// only recorded here; MainLoop serves them.

#include "ClapExtensions.h"
#include "HostParams.h"

#include <clap/ext/params.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <atomic>
#include <chrono>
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
    bool offerTimerSupport = true;
    bool offerPosixFdSupport = true;

    // Thread identities for "clap.thread-check": the main thread is the one
    // that built this object; the audio thread is whichever declares itself
    // (it may do so while another thread asks).
    void setAudioThread(std::thread::id id) { audioThread_.store(id); }

    // Requests made by the plug-in. request_callback, request_process and
    // request_restart may come from any thread; the params calls come from
    // the main thread.
    std::atomic<int> callbackRequests{0};
    std::atomic<int> processRequests{0};
    std::atomic<int> restartRequests{0};
    std::atomic<bool> callbackPending{false};
    std::vector<clap_param_rescan_flags> rescans; // flags of each rescan, in order
    // How the host answers a rescan beyond recording it (HostParams.h); the
    // plug-in instance made on this host carries it out.
    RescanPolicy rescanPolicy = RescanPolicy::RecordOnly;
    class RescanListener {
    public:
        virtual void onRescan(clap_param_rescan_flags flags) = 0;

    protected:
        ~RescanListener() = default;
    };
    RescanListener* rescanListener = nullptr;
    int clearRequests = 0;
    std::atomic<int> flushRequests{0};
    std::vector<const char*> extensionQueries; // ids the plug-in asked for

    // Timers and fds the plug-in has registered and not unregistered (main
    // thread), and how many registrations it made in all.
    struct Timer {
        clap_id id;
        uint32_t periodMs;
        std::chrono::steady_clock::time_point due; // next firing
    };
    struct WatchedFd {
        int fd;
        clap_posix_fd_flags_t flags;
    };
    std::vector<Timer> timers;
    std::vector<WatchedFd> fds;
    int timerRegistrations = 0;
    int fdRegistrations = 0;
    // The registration of `fd`, or null.
    WatchedFd* watched(int fd);

    void resetCounters();

private:
    static const void* getExtension(const clap_host* host, const char* id);
    static void requestRestart(const clap_host* host);
    static void requestProcess(const clap_host* host);
    static void requestCallback(const clap_host* host);
    static void paramsRescan(const clap_host* host, clap_param_rescan_flags flags);
    static void paramsClear(const clap_host* host, clap_id id, clap_param_clear_flags flags);
    static void paramsRequestFlush(const clap_host* host);
    static bool registerTimer(const clap_host* host, uint32_t periodMs, clap_id* timerId);
    static bool unregisterTimer(const clap_host* host, clap_id timerId);
    static bool registerFd(const clap_host* host, int fd, clap_posix_fd_flags_t flags);
    static bool modifyFd(const clap_host* host, int fd, clap_posix_fd_flags_t flags);
    static bool unregisterFd(const clap_host* host, int fd);
    static bool isMainThread(const clap_host* host);
    static bool isAudioThread(const clap_host* host);
    static HostContext* self(const clap_host* host) { return static_cast<HostContext*>(host->host_data); }

    clap_host host_;
    clap_host_params params_;
    clap_host_thread_check threadCheck_;
    clap_host_timer_support timerSupport_;
    clap_host_posix_fd_support posixFdSupport_;
    clap_id nextTimerId_ = 1;
    std::thread::id mainThread_;
    std::atomic<std::thread::id> audioThread_;
};

} // namespace fxhost
