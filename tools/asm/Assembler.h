#pragma once

// The FXCore assembler: turns one source text into instruction words and the
// chip's power-up presets.
//
// The language, one statement per line (names are case-insensitive):
//
//   ; comment                      everything after ';' is ignored
//   name:                          a label: the address of the next word
//   OP operand, operand, ...       an operation of kOperations, its operands
//                                  in the order of its operand form
//   .equ NAME expression           a named constant (integer or fraction)
//   .creg Rn value                 presets: core register R0..R15,
//   .mreg n|MREGn value            memory register 0..127,
//   .sfr n|NAME value              SFR 10..15 (0..31), 28..33, 44, 45,
//   .timing NAME value             tapLongPress, tapDebounce, switchDebounce,
//                                  extraTiming0, extraTiming1 (0..65535),
//   .userinit 0|1 0|1              initial levels of USER0 and USER1
//   .word value                    one raw instruction word (32 bits)
//   .include "file"                the lines of another source file, its name
//                                  relative to the including file's folder
//
// Operands:
//   register        R0..R15, ACC32, FLAGS, MREG0..MREG13, by name only
//   k16             ORK, ANDK, XORK: integer 0..65535; ADDK, MACLH8: integer
//                   -32768..32767; ADDSH, MACLH, MULH, LDHK: integer
//                   -32768..32767 (the upper half of the S.31 value) or a
//                   fraction x, which becomes round(x * 32768)
//   k8              integer -128..127 or a fraction x -> round(x * 128)
//   sh5 / off15     integer 0..31 / 0..32767
//   m7              MREG0..MREG127 or an integer 0..127
//   s6              an SFR name (IN0, POT0_SMOOTH, ...) or an integer 0..48
//   label           a label defined further down: jumps go forward only, by
//                   at most 4095 words (skip = target - (address + 1))
//   LFOTAP          LFO0_SIN..LFO3_COS or 0..7, INV or NOINV, offset
//   XFTAP           RAMP0 or RAMP1, window 512/1024/2048/4096, offset
//   SETU            register, USER0 or USER1, bit 0..31
// Numeric operands are expressions (see AsmExpression.h). Rounding takes the
// nearest integer, halves away from zero. A value out of its field's range is
// an error, never masked. 32-bit preset values are integers
// -2147483648..4294967295 (bit patterns) or fractions -1.0..1.0 ->
// round(x * 2^31), 1.0 saturating to 0x7FFFFFFF.
//
// A directive's two operands are separated by a comma, or by blanks when the
// first is a single word. Presets start from the program defaults; each may
// be set once. Every error
// is reported as "file:line: message", at most one per line, all lines
// checked; any error means no words.

#include "FXCoreCore.h"
#include "LineMap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fxcore {

struct AssemblyResult {
    bool ok = false;
    std::vector<uint32_t> words;     // empty unless ok
    FXCoreCore::Presets presets{};   // the defaults with the source's presets
    std::vector<std::string> errors; // "file:line: message", in line order
    std::string listing;             // address, word and source of each line; empty unless ok
    std::vector<WordSource> sources; // the file (as named) and line of each word; empty unless ok
};

// A file that `.include` names, as read.
struct IncludedFile {
    std::string text;
    // The same for every spelling of one file (fxasm: its canonical path),
    // so that a file is known to include itself however it names itself.
    // Empty: the path as read.
    std::string identity;
};

// Reads the file at `path`; false when it cannot, with a short reason in
// `error` when there is one.
using IncludeReader = std::function<bool(const std::string& path, IncludedFile& file, std::string& error)>;

// Assembles the source. `fileName` names it in error messages and is the
// base of the names it includes, which `readInclude` reads (without one,
// `.include` is an error); `identity` is the source's own, as the reader
// gives them (empty: `fileName`). Errors in an included file name that file.
// A file that includes itself, directly or through others, is an error, and
// so are includes nested more than kMaxIncludeDepth deep and more than
// kMaxInclusions inclusions in all.
AssemblyResult assemble(std::string_view source, std::string_view fileName, const IncludeReader& readInclude = {},
                        std::string_view identity = {});

// Included files may include others, to this depth.
inline constexpr int kMaxIncludeDepth = 16;

// The most `.include` directives one assembly carries out. A file that
// includes another several times, which includes another several times,
// multiplies its inclusions level by level: the bound stops that long before
// the memory runs out, and is far above what a program of at most
// FXCoreCore::kProgramWords instructions needs.
inline constexpr int kMaxInclusions = 256;

} // namespace fxcore
