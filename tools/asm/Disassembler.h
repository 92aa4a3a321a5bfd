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

// The label the disassembly gives the word at `address`: "L12". The label
// after the last word is the program's end.
std::string labelName(size_t address);

// The address the jump word `word` at `address` goes to: the word after it
// plus the distance in its skip field. Taken for any word; only a jump's
// means anything.
size_t jumpTarget(size_t address, uint32_t word);

} // namespace fxcore
