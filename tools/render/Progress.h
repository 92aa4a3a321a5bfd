#pragma once

// Progress of a render on standard error: a percentage updated in place on a
// terminal, or a line every tenth for a long render whose standard error is
// not a terminal (a log). Short renders off a terminal print nothing.

#include <cstdint>

namespace fxrender {

class Progress {
public:
    static constexpr double kLongSeconds = 30.0; // audio this long counts as long

    Progress(int64_t totalFrames, double rate);
    void update(int64_t framesDone);
    void finish();
    bool enabled() const { return enabled_; }

private:
    int64_t total_;
    bool terminal_;
    bool enabled_;
    int shown_ = -1; // the last percentage shown
};

} // namespace fxrender
