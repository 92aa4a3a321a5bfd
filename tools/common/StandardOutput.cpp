#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace fxcore {

int finishStandardOutput(const char* tool, int status) {
    // std::cout shares stdout's buffer (the streams stay synchronised), so
    // one flush of stdout writes both; an earlier failure leaves its mark on
    // either. The flush of what is left repeats that failure, with its
    // reason.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = flushed ? 0 : errno;
    std::cout.flush();
    if (flushed && !std::ferror(stdout) && std::cout.good()) return status;
    std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", tool, error ? ": " : "",
                 error ? std::strerror(error) : "");
    return status == 0 ? 1 : status;
}

} // namespace fxcore
