/*
 * Prints render progress to standard error, in place on a terminal and otherwise as lines; update
 * skips repeated steps and finish forces 100%.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace fxrender {

Progress::Progress(int64_t totalFrames, double rate)
    : total_(totalFrames > 0 ? totalFrames : 1), terminal_(isatty(STDERR_FILENO) != 0),
      enabled_(terminal_ || double(totalFrames) >= kLongSeconds * rate) {}

void Progress::update(int64_t framesDone) {
    if (!enabled_) return;
    const int percent = int(framesDone * 100 / total_);
    const int step = terminal_ ? 1 : 10;
    // With step 10 off a terminal, 37% after 31% prints nothing; shown_ of -1 makes the first call
    // always print.
    if (percent / step == shown_ / step && shown_ >= 0) return;
    shown_ = percent;
    if (terminal_)
        std::fprintf(stderr, "\rfxrender: %3d%%", percent);
    else
        std::fprintf(stderr, "fxrender: %d%%\n", percent / step * step);
    std::fflush(stderr);
}

void Progress::finish() {
    if (!enabled_) return;
    if (shown_ < 100) update(total_);
    if (terminal_) std::fputc('\n', stderr);
}

} // namespace fxrender
