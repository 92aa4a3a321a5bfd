/*
 * Writes error lines to standard error and makes any text safe to show first. printable walks the
 * text one byte or sequence at a time. It keeps printable ASCII and well-formed UTF-8 sequences
 * other than C1 controls, and escapes everything else. reportError, failWith and reportLine all go
 * through writeLine, which escapes only the message, not the prefix. reportError takes its prefix
 * from s_toolName, which reads "tool" until setToolName is called.
 */
#include "ToolMessages.h"

#include <cstdio>

namespace fxcore {

namespace {

std::string s_toolName = "tool";

bool continuation(std::string_view text, size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
    // Reading past the end counts as no continuation byte, so a sequence cut off at the end of the
    // text gives length 0.
    if (at >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[at]);
    return c >= low && c <= high;
}

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at `at` (no overlong forms, no surrogates, nothing above U+10FFFF);
// 0 when there is none.
size_t multiByteLength(std::string_view text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0xC2 && c <= 0xDF) return continuation(text, at + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0, the second byte must be at least A0, which rules out overlong forms. After ED,
        // it must be at most 9F, which rules out surrogates: ED A0 80 (U+D800) gives 0.
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        return continuation(text, at + 1, low, high) && continuation(text, at + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // After F0, the second byte must be at least 90, which rules out overlong forms. After F4,
        // it must be at most 8F, which keeps the value at or below U+10FFFF.
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        return continuation(text, at + 1, low, high) && continuation(text, at + 2) && continuation(text, at + 3) ? 4
                                                                                                                 : 0;
    }
    return 0;
}

// U+0080..U+009F: a terminal may take these as control sequences (U+009B
// starts one, as ESC [ does).
bool isC1Control(std::string_view text, size_t at) {
    // Reading text[at + 1] here is within bounds, because this is only reached after
    // multiByteLength found two or more bytes.
    return static_cast<unsigned char>(text[at]) == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void writeLine(std::string_view prefix, std::string_view text) {
    const std::string line = std::string(prefix) + printable(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += char(c);
            ++i;
            continue;
        }
        // A C1 control falls through to the escape, one byte at a time: C2 9B becomes "\xc2", then
        // the lone 9B matches no lead byte and becomes "\x9b".
        if (const size_t length = multiByteLength(text, i); length > 0 && !isC1Control(text, i)) {
            shown.append(text.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
        case '\n': shown += "\\n"; break;
        case '\t': shown += "\\t"; break;
        case '\r': shown += "\\r"; break;
        default: {
            constexpr char kHex[] = "0123456789abcdef";
            shown += "\\x";
            // High and low nibble: 0x1B gives "\x1b".
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        }
        }
        ++i;
    }
    return shown;
}

void setToolName(std::string_view name) { s_toolName = name; }

void reportError(std::string_view message) { writeLine(s_toolName + ": ", message); }

int failWith(int status, std::string_view message) {
    reportError(message);
    return status;
}

void reportLine(std::string_view line) { writeLine("", line); }

} // namespace fxcore
