#pragma once

// What counts as blank in every text the system reads (Intel-HEX program
// images, assembler sources, control-names texts): the six ASCII whitespace
// characters space, tab, line feed, vertical tab, form feed and carriage
// return, and nothing else, whatever the locale (a locale may call bytes of
// UTF-8 characters blank).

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

} // namespace fxcore
