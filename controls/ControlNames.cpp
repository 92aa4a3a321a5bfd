#include "ControlNames.h"

#include "AsciiText.h"

#include <string_view>

namespace fxcoreplug {

namespace {

// Only a space or a horizontal tab separates words inside a line.
bool isSeparator(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(std::string_view s) { return std::string(fxcore::trimBlanks(s)); }

// Splits off the first word (up to the first space or tab); `rest` becomes
// the trimmed text after that separator, empty when there is none.
std::string takeWord(const std::string& text, std::string& rest) {
    size_t i = 0;
    while (i < text.size() && !isSeparator(text[i])) ++i;
    rest = i < text.size() ? trimmed(std::string_view(text).substr(i + 1)) : std::string();
    return text.substr(0, i);
}

// The digit of a keyword made of `prefix` and exactly one digit 0..maxDigit,
// else -1.
int numberedKeyword(const std::string& keyword, const char* prefix, int maxDigit) {
    const std::string p(prefix);
    if (keyword.size() != p.size() + 1 || keyword.compare(0, p.size(), p) != 0) return -1;
    const char d = keyword.back();
    if (d < '0' || d > '0' + maxDigit) return -1;
    return d - '0';
}

bool isCombinedLedWord(const std::string& value) {
    const std::string v = fxcore::toUpperAscii(value);
    return v == "CENTER" || v == "CENTRE" || v == "BICOLOR" || v == "BICOLOUR" || v == "COMBINED";
}

void applyPotLine(ControlNames::PotPlace& place, const std::string& value) {
    std::string rest;
    const std::string word = fxcore::toUpperAscii(takeWord(value, rest));
    if (word == "NONE" || word == "-") {
        place.kind = ControlKind::None;
    } else if (word == "MODE") {
        place.kind = ControlKind::Mode;
        place.label = rest;
    } else if (word == "POT-TOGGLE" || word == "POTTOGGLE") {
        place.kind = ControlKind::PotToggle;
        place.label = rest;
    } else if (word == "SW-TOGGLE" || word == "SWTOGGLE") {
        place.kind = ControlKind::SwToggle;
        // Two switch words follow; one of another form is consumed all the
        // same and leaves its index alone.
        for (int32_t* index : {&place.switchUp, &place.switchDown}) {
            std::string after;
            const int n = numberedKeyword(fxcore::toUpperAscii(takeWord(rest, after)), "SW", 4);
            if (n >= 0) *index = n;
            rest = after;
        }
        place.label = rest;
    } else {
        place.kind = ControlKind::Pot;
        place.label = value;
    }
}

void applyLine(ControlNames& names, std::string line) {
    line = trimmed(line);
    while (!line.empty() && (line[0] == ';' || line[0] == '#')) line = trimmed(std::string_view(line).substr(1));
    if (line.empty()) return;

    std::string value;
    const std::string keyword = fxcore::toUpperAscii(trimmed(takeWord(line, value)));
    if (value.empty()) return; // a keyword alone does nothing

    if (keyword == "NAME" || keyword == "TITLE") {
        names.title = value;
    } else if (keyword == "PANEL") {
        names.panel = value;
    } else if (keyword == "TAP") {
        names.tapLabel = value;
    } else if (keyword == "ENABLE") {
        names.enableLabel = value;
    } else if (keyword == "LEDS" || keyword == "LAMPS") {
        names.combinedLeds = isCombinedLedWord(value);
    } else if (const int sw = numberedKeyword(keyword, "SW", 4); sw >= 0) {
        names.switchLabels[size_t(sw)] = value;
    } else if (const int user = numberedKeyword(keyword, "USER", 1); user >= 0) {
        names.userLabels[size_t(user)] = value;
    } else if (const int pot = numberedKeyword(keyword, "POT", 5); pot >= 0) {
        applyPotLine(names.pots[size_t(pot)], value);
    }
}

bool validPot(int n) { return n >= 0 && n < ControlNames::kPots; }
bool validSwitch(int n) { return n >= 0 && n < ControlNames::kSwitches; }

} // namespace

ControlNames ControlNames::parse(const std::string& text) {
    ControlNames names;
    names.parsed = true;
    // Every line feed and every carriage return ends a line, so a CR LF pair
    // leaves an empty line between, which is skipped.
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            applyLine(names, text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    return names;
}

bool ControlNames::potUsed(int n) const {
    if (!parsed) return validPot(n);
    if (!validPot(n)) return false;
    const ControlKind k = pots[size_t(n)].kind;
    return k == ControlKind::Pot || k == ControlKind::PotToggle;
}

ControlKind ControlNames::potKind(int n) const {
    if (!validPot(n)) return ControlKind::None;
    return parsed ? pots[size_t(n)].kind : ControlKind::Pot;
}

std::string ControlNames::potName(int n) const {
    if (validPot(n) && !pots[size_t(n)].label.empty()) return pots[size_t(n)].label;
    return "POT" + std::to_string(n);
}

std::string ControlNames::switchName(int n) const {
    if (validSwitch(n) && !switchLabels[size_t(n)].empty()) return switchLabels[size_t(n)];
    return "SW" + std::to_string(n);
}

std::string ControlNames::tapName() const { return tapLabel.empty() ? "TAP" : tapLabel; }

std::string ControlNames::enableName() const { return enableLabel.empty() ? "ENABLE" : enableLabel; }

} // namespace fxcoreplug
