#pragma once

// How a program's name places it in a bank: "<bank>_<mode>" when the text
// after the last "_" is a non-empty run of ASCII digits, else a bank of the
// whole name at mode 0.

#include <string>

namespace fxcoreplug {

// The largest mode number a name may carry. A suffix of a larger value (one
// too large for a 32-bit number included) makes the whole name a bank of its
// own at mode 0, so that no name can make a bank's mode list huge; the
// "Mode" parameter reaches modes 0..7 only.
inline constexpr int kMaxModeNumber = 1023;

struct ProgramNameParts {
    std::string bank;
    int mode = 0;
};

ProgramNameParts splitProgramName(const std::string& name);

} // namespace fxcoreplug
