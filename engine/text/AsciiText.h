#pragma once

// The ASCII rules of every text the system reads (Intel-HEX program images,
// assembler sources, control-names texts), whatever the locale: a locale may
// call bytes of UTF-8 characters blank, or map 'i' to another upper case.
// Blank are the six ASCII whitespace characters space, tab, line feed,
// vertical tab, form feed and carriage return, and nothing else.

#include <string>
#include <string_view>

namespace fxcore {

constexpr bool isAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// `text` without the blanks at its two ends.
constexpr std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isAsciiBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiBlank(text.back())) text.remove_suffix(1);
    return text;
}

// `text` with the ASCII letters a..z in upper case; every other byte as it is.
inline std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

} // namespace fxcore
