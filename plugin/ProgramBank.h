#pragma once

// A bank: a named list of program slots, one per mode. And the rule by which
// the "Program" and "Mode" values select a bank and its slot, which the main
// thread's queries and the audio thread's check both follow.

#include "ParamTable.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fxcoreplug {

struct ProgramBank {
    std::string name;
    std::vector<int32_t> modes; // program slot of each mode
};

// The bank a "Program" value selects: the value rounded (halves away from
// zero) and clamped to the list; null for an empty list.
inline const ProgramBank* bankSelectedBy(std::span<const ProgramBank> banks, double program) {
    return banks.empty() ? nullptr : &banks[size_t(roundAndClamp(program, int(banks.size()) - 1))];
}

// The slot a "Mode" value selects in `bank`, rounded and clamped the same way
// to its modes; 0 for a bank without modes.
inline int slotSelectedBy(const ProgramBank& bank, double mode) {
    if (bank.modes.empty()) return 0;
    return bank.modes[size_t(roundAndClamp(mode, int(bank.modes.size()) - 1))];
}

// Whether a bank shows the host "Mode": it has more than one mode.
inline bool showsMode(const ProgramBank* bank) { return bank && bank->modes.size() >= 2; }

} // namespace fxcoreplug
