#pragma once

// Where the assembler's output meets the program image: the presets an
// assembly starts from and the Intel-HEX text of an assembled program.

#include "FXCoreCore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fxcore {

// The power-up image a source's preset directives start from.
FXCoreCore::Presets initialPresets();

// The Intel-HEX image of the words (at most 1024) and the presets.
std::string programImageHex(const std::vector<uint32_t>& words, const FXCoreCore::Presets& presets);

} // namespace fxcore
