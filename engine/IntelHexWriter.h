#pragma once

// Writes a program as the Intel-HEX text that FXCoreProgram::loadFromText
// reads back: the full MREG, CREG and SFR sections and the PRG section of the
// program's words, each closed by its 16-bit section checksum.
//
// Layout, fixed because built-in images are compared by text: each section in
// ascending addresses as data records of 64 bytes followed by one shorter
// record for the rest (checksum included), upper-case hex, a line feed after
// every line, then ":00000001FF". Addresses stay below 65536, so there are no
// extended-address records.
//
// The image holds at most 1024 words; further words are not written. A
// program without words is written with a PRG section that holds only its
// checksum, which the loader rejects as an empty program. What the presets'
// SFR block keeps is FXCoreProgram::encodeSfrBlock's.

#include "FXCoreProgram.h"

#include <string>

namespace fxcore {

std::string writeIntelHex(const FXCoreProgram& program);

} // namespace fxcore
