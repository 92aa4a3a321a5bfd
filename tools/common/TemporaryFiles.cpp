#include "TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace fxcore::temporaries {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM, SIGXFSZ};
// More than any tool has open at once (contact_sheet: one per panel layout).
constexpr int kListLength = 64;

enum EntryState : int { kFree, kBusy, kListed };

// A listed file's name is complete and stays unchanged while the state says
// kListed; the handler reads nothing else.
struct Entry {
    std::atomic<int> state{kFree};
    char name[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

Entry s_list[kListLength];

void removeListedFiles(int signal) {
    const int savedErrno = errno;
    for (Entry& entry : s_list)
        if (entry.state.load() == kListed) ::unlink(entry.name);
    errno = savedErrno;
    // The signal's usual course: with the default action back, the signal
    // raised again ends the process once this handler returns.
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    ::sigaction(signal, &usual, nullptr);
    ::raise(signal);
}

void installHandlers() {
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = removeListedFiles;
        sigemptyset(&handler.sa_mask);
        for (const int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
        ::sigaction(signal, &handler, nullptr);
    }
}

// Blocks the ending signals for as long as it lives.
class EndingSignalsBlocked {
public:
    EndingSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : kEndingSignals) sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    }
    ~EndingSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

private:
    sigset_t m_previous;
};

} // namespace

int create(std::string& name) {
    static const bool s_installed = (installHandlers(), true);
    (void)s_installed;
    if (name.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const EndingSignalsBlocked blocked;
    for (Entry& entry : s_list) {
        int expected = kFree;
        if (!entry.state.compare_exchange_strong(expected, kBusy)) continue;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            entry.state.store(kFree);
            return -1;
        }
        std::memcpy(entry.name, name.c_str(), name.size() + 1);
        entry.state.store(kListed);
        return fd;
    }
    errno = ENFILE;
    return -1;
}

void forget(const std::string& name) {
    for (Entry& entry : s_list) {
        if (entry.state.load() != kListed || std::strcmp(entry.name, name.c_str()) != 0) continue;
        int expected = kListed;
        if (entry.state.compare_exchange_strong(expected, kBusy)) entry.state.store(kFree);
    }
}

} // namespace fxcore::temporaries
