/*
 * Writes and reads the line map text. lineMapText prints the header and then, for each word, its
 * address, the word, the line and the file name quoted by cStringLiteral. parseLineMap cuts the
 * text at line breaks, checks the header, and then takes each field with the take helpers, each of
 * which removes what it read from the front of a string_view. takeStringLiteral accepts only the
 * escapes that cStringLiteral writes, so a map reads back as the entries it was written from.
 */
#include "LineMap.h"

#include <cstdio>

namespace fxcore {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number 0..limit at the start of `text`, taken off it.
bool takeDecimal(std::string_view& text, int64_t limit, int64_t& value) {
    size_t i = 0;
    value = 0;
    while (i < text.size() && isDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        // The limit is checked after each digit, so a long run of digits fails before int64 can
        // overflow: with INT32_MAX as the limit, "2147483648" fails at its last digit.
        if (value > limit) return false;
        ++i;
    }
    // The prefix is removed only on success, so a failed read leaves `text` as it was.
    if (i == 0) return false;
    text.remove_prefix(i);
    return true;
}

// Exactly eight uppercase hex digits are read, as %08X writes them, so a lowercase digit fails.
// What follows the eight digits is checked by the next takeBlank.
bool takeHexWord(std::string_view& text, uint32_t& value) {
    if (text.size() < 8) return false;
    value = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char c = text[i];
        const int digit = isDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = (value << 4) | uint32_t(digit);
    }
    text.remove_prefix(8);
    return true;
}

bool takeBlank(std::string_view& text) {
    if (text.empty() || text.front() != ' ') return false;
    text.remove_prefix(1);
    return true;
}

// The bytes of a string literal that cStringLiteral wrote, the whole of
// `text`.
bool takeStringLiteral(std::string_view text, std::string& bytes) {
    // The literal must fill the whole rest of the line. A closing quote that is escaped, as in
    // "a\", leaves a lone backslash at the end, which fails at the check for a character after the
    // backslash.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    text = text.substr(1, text.size() - 2);
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes outside printable ASCII and unescaped quotes are refused, because cStringLiteral
        // always escapes them.
        if (c < 0x20 || c > 0x7E || c == '"') return false;
        if (c != '\\') {
            bytes += char(c);
            continue;
        }
        if (++i == text.size()) return false;
        if (text[i] == '\\' || text[i] == '"') {
            bytes += text[i];
            continue;
        }
        // An octal escape needs exactly three digits: "\012" gives byte 10. "\777" is 511, which
        // is above 0xFF, so it is refused.
        if (i + 3 > text.size()) return false;
        unsigned value = 0;
        for (size_t k = i; k < i + 3; ++k) {
            if (text[k] < '0' || text[k] > '7') return false;
            value = value * 8 + unsigned(text[k] - '0');
        }
        if (value > 0xFF) return false;
        bytes += char(value);
        // Adding 2 here and the loop's ++i together step past the three digits.
        i += 2;
    }
    return true;
}

} // namespace

// For example, a, a backslash and a tab become "a\\\011".
std::string cStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c > 0x7E) {
            char escape[8];
            // A byte is at most 0377, so %03o always writes exactly three digits, which is what
            // takeStringLiteral expects.
            std::snprintf(escape, sizeof escape, "\\%03o", unsigned(c));
            out += escape;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string lineMapText(const std::vector<uint32_t>& words, const std::vector<WordSource>& sources) {
    std::string out(kLineMapHeader);
    out += '\n';
    // The loop stops at the shorter of the two vectors, so a word without a source gets no line.
    for (size_t i = 0; i < words.size() && i < sources.size(); ++i) {
        char prefix[48];
        // For word 12, this writes "12 06010002 57 " before the quoted file name.
        std::snprintf(prefix, sizeof prefix, "%zu %08X %d ", i, unsigned(words[i]), sources[i].line);
        out += prefix;
        out += cStringLiteral(sources[i].file);
        out += '\n';
    }
    return out;
}

bool parseLineMap(std::string_view text, std::vector<LineMapEntry>& entries, std::string& error) {
    entries.clear();
    int number = 0;
    // The entries are cleared on failure, so a caller never keeps part of a map. The message names
    // the line that was being read.
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        entries.clear();
        return false;
    };
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // The last line must end with '\n'. The counter is raised first so that the message names
        // the line without the break.
        if (end == std::string_view::npos) {
            ++number;
            return fail("the map does not end with a line break");
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (++number == 1) {
            if (line != kLineMapHeader) return fail("not a line map of fxasm");
            continue;
        }
        std::string_view rest = line;
        int64_t address = 0, source = 0;
        LineMapEntry entry;
        if (!takeDecimal(rest, INT32_MAX, address) || !takeBlank(rest) || !takeHexWord(rest, entry.word) ||
            !takeBlank(rest) || !takeDecimal(rest, INT32_MAX, source) || !takeBlank(rest) ||
            !takeStringLiteral(rest, entry.source.file))
            return fail("expected: address, word (8 hex digits), line, \"file\"");
        // Each address must equal the number of entries read so far, so an entry's index in the
        // vector is its address.
        if (address != int64_t(entries.size()))
            return fail("address " + std::to_string(address) + " where " + std::to_string(entries.size()) +
                        " comes next");
        if (source < 1) return fail("line number 0");
        // The line was read with INT32_MAX as its limit, so this conversion to int is exact.
        entry.source.line = int(source);
        entries.push_back(std::move(entry));
    }
    if (number == 0) {
        number = 1;
        return fail("empty, not a line map of fxasm");
    }
    return true;
}

} // namespace fxcore
