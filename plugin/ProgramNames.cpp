/*
 * Splits a program name at its last underscore into a bank and a mode, but only when the suffix is
 * a valid decimal mode.
 */
#include "ProgramNames.h"

namespace fxcoreplug {

ProgramNameParts splitProgramName(const std::string& name) {
    const size_t sep = name.rfind('_');
    if (sep == std::string::npos || sep + 1 == name.size()) return {name, 0};
    int mode = 0;
    for (size_t i = sep + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (c < '0' || c > '9') return {name, 0};
        mode = mode * 10 + (c - '0');
        // This is checked after each digit, so a long suffix stops here before the int can
        // overflow.
        if (mode > kMaxModeNumber) return {name, 0};
    }
    return {name.substr(0, sep), mode};
}

} // namespace fxcoreplug
