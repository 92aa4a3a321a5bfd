#pragma once

// Which thread a call comes on, as the host says through the extension
// "clap.thread-check". Builds without NDEBUG check at the CLAP boundary
// (PluginClap.cpp) that each call of the host comes on a thread the CLAP
// rules give it, and stop at the first that does not; builds with NDEBUG
// check nothing. Where the host cannot say, every thread passes.

#include <clap/ext/thread-check.h>
#include <clap/host.h>

namespace fxcoreplug {

class ThreadCheck {
public:
    // Main thread (the plug-in's init): asks `host` for the extension.
    void bind(const clap_host* host);
    // Whether the host says the calling thread is the main thread, or an
    // audio thread; true when it cannot say. The host may call one thread
    // both.
    bool mainThread() const;
    bool audioThread() const;

private:
    const clap_host* host_ = nullptr;
    const clap_host_thread_check* check_ = nullptr;
};

} // namespace fxcoreplug
