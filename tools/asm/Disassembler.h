#pragma once

// The FXCore disassembler: prints a program as assembler source that
// assembles back to the same words and presets.
//
// Presets that differ from the program defaults come first as preset
// directives, then one line per word. Jump targets get labels "L<address>".
// A word that no statement of the language produces (an undefined operation,
// bit 24 set, bits set that its operation ignores, an SFR number above 48, a
// jump past the label after the last word) is printed as ".word" with its
// decoding in a comment.

#include "FXCoreCore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fxcore {

std::string disassemble(const std::vector<uint32_t>& words, const FXCoreCore::Presets& presets);

// The statement of each word as `disassemble` prints it, without the
// indentation and the address comment: "ADD     R1, R2", "JZ      R2, L12",
// ".word   0x3A000000  ; undefined operation".
std::vector<std::string> disassembleWords(const std::vector<uint32_t>& words);

} // namespace fxcore
