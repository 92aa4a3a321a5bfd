/*
 * Caches the host's thread-check extension at bind and answers thread questions through it. Every
 * thread passes when the host, the extension or its callback is absent.
 */
#include "ThreadCheck.h"

namespace fxcoreplug {

void ThreadCheck::bind(const clap_host* host) {
    host_ = host;
    check_ = nullptr;
    if (host && host->get_extension)
        check_ = static_cast<const clap_host_thread_check*>(host->get_extension(host, CLAP_EXT_THREAD_CHECK));
}

bool ThreadCheck::mainThread() const { return !check_ || !check_->is_main_thread || check_->is_main_thread(host_); }

bool ThreadCheck::audioThread() const { return !check_ || !check_->is_audio_thread || check_->is_audio_thread(host_); }

} // namespace fxcoreplug
