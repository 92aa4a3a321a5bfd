#pragma once

// Where each word of a program came from: the source file and line that
// fxasm assembled it from. fxasm writes it as a line map (--line-map) beside
// the image; fxtranslate reads it, so that the native code of each word
// names that line (#line) and a debugger steps through the firmware source.
//
// The line map is text: a first line "; fxasm line map: address, word, line,
// file", then one line per word, in address order:
//
//   12 06010002 57 "/home/me/pedal/firmware/tank.fxinc"
//
// the word's address (decimal), the word (8 hex digits), the line (from 1)
// and the file name as a C string literal (cStringLiteral), in the words of
// a #line directive.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fxcore {

struct WordSource {
    std::string file;
    int line = 0; // from 1
};

// One line of a line map.
struct LineMapEntry {
    uint32_t word = 0;
    WordSource source;
};

inline constexpr std::string_view kLineMapHeader = "; fxasm line map: address, word, line, file";

// The line map of the words with their sources (one each).
std::string lineMapText(const std::vector<uint32_t>& words, const std::vector<WordSource>& sources);

// Reads a line map into its entries, in address order. False, with
// "line N: reason" in `error`, for a text that is not one: a wrong first
// line, an entry out of form or out of order, a line number below 1.
bool parseLineMap(std::string_view text, std::vector<LineMapEntry>& entries, std::string& error);

// The text as a C string literal, quotes included, that a compiler reads
// back as the same bytes: backslash and double quote escaped, and every byte
// outside printable ASCII as a three-digit octal escape.
std::string cStringLiteral(std::string_view text);

} // namespace fxcore
