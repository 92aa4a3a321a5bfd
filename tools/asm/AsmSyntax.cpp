/*
 * Converts between operand names and numbers for the assembler and the disassembler. The ByName
 * lookups return nullopt for names that are not theirs, so a caller can try several in turn. The
 * number-to-name functions mask their input so that any field value gets a name. isReservedName
 * combines the lookups to keep labels and constants off the language's own words. formatFraction
 * prints a scaled field value as the shortest decimal that reads back to it.
 */
#include "AsmSyntax.h"

#include "FXCoreSfrMap.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fxcore {

namespace {

// "PREFIX" followed by a decimal number 0..highest without leading zeros.
std::optional<int> indexedName(std::string_view name, std::string_view prefix, int highest) {
    // Example with prefix "R" and highest 15: "R7" gives 7; "R07" (a leading zero), "R16" (out of
    // range) and "R" (no digits) give nothing.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > highest) return std::nullopt;
    return value;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The LFO outputs are consecutive SFRs starting at LFO0_SIN, so output n is SFR kFirstLfoOutputSfr
// + n.
constexpr int kFirstLfoOutputSfr = SFR_LFO0_SIN;

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size check first skips the upper-case copies when the lengths already differ.
    return a.size() == b.size() && toUpperAscii(a) == toUpperAscii(b);
}

std::string registerName(unsigned number) {
    // Masked to the 5-bit field: 0..15 are R0..R15, two numbers are ACC32 and FLAGS, and the rest
    // count MREG from kRegMreg0.
    number &= 31;
    if (number < 16) return std::string("R") + std::to_string(number);
    if (number == unsigned(kRegAcc32)) return "ACC32";
    if (number == unsigned(kRegFlags)) return "FLAGS";
    return std::string("MREG") + std::to_string(number - kRegMreg0);
}

std::optional<int> registerByName(std::string_view name) {
    if (name == "ACC32") return kRegAcc32;
    if (name == "FLAGS") return kRegFlags;
    if (auto r = indexedName(name, "R", 15)) return *r;
    if (auto m = indexedName(name, "MREG", 31 - kRegMreg0)) return kRegMreg0 + *m;
    return std::nullopt;
}

std::optional<int> memoryRegisterByName(std::string_view name) {
    return indexedName(name, "MREG", FXCoreCore::kMemoryRegisters - 1);
}

std::optional<int> sfrByName(std::string_view name) {
    // An exact match against kSfrNames, so the caller must pass the name in upper case.
    for (int i = 0; i <= kHighestSfr; ++i)
        if (name == kSfrNames[i]) return i;
    return std::nullopt;
}

// Masked to 0..7, so every 3-bit field value has a name.
std::string lfoOutputName(unsigned number) { return std::string(kSfrNames[kFirstLfoOutputSfr + (number & 7)]); }

std::optional<int> lfoOutputByName(std::string_view name) {
    for (int n = 0; n < kLfoOutputs; ++n)
        if (name == kSfrNames[kFirstLfoOutputSfr + n]) return n;
    return std::nullopt;
}

std::optional<int> invertByName(std::string_view name) {
    if (name == kInvertName) return 1;
    if (name == kNoInvertName) return 0;
    return std::nullopt;
}

std::optional<int> rampByName(std::string_view name) {
    if (name == "RAMP0") return 0;
    if (name == "RAMP1") return 1;
    return std::nullopt;
}

std::optional<int> userOutputByName(std::string_view name) {
    if (name == "USER0") return 0;
    if (name == "USER1") return 1;
    return std::nullopt;
}

bool isReservedName(std::string_view name) {
    // Operation, register and SFR names are reserved; the LFO output names are covered because
    // they are SFR names.
    if (operationByName(name) || registerByName(name) || sfrByName(name)) return true;
    // Any R<digits> or MREG<digits>, in range or not, reads as a register.
    if (name.size() > 1 && name[0] == 'R' && allDigits(name.substr(1))) return true;
    if (name.size() > 4 && name.substr(0, 4) == "MREG" && allDigits(name.substr(4))) return true;
    // INV, NOINV, USER0 and USER1 are reserved keywords too.
    return invertByName(name).has_value() || userOutputByName(name).has_value();
}

std::string formatFraction(int64_t value, double scale) {
    // value / scale has a short exact decimal expansion (scale is a power of
    // two), so some precision always reproduces it; take the shortest.
    const double x = double(value) / scale;
    char buffer[64];
    // Worked numbers at scale 32768: value 16384 gives "0.5" at one digit. Value 1 gives "0.00003"
    // at five digits, since 0.00003 * 32768 ≈ 0.983 rounds back to 1. Value 32767 gives "0.99997",
    // because "1.0000" would read back as 32768.
    for (int digits = 1; digits <= 40; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*f", digits, x);
        double back = 0.0;
        // The sign is stripped before parsing and put back afterwards, so negative values read
        // back the same way.
        const char* begin = buffer[0] == '-' ? buffer + 1 : buffer;
        std::from_chars(begin, buffer + std::string_view(buffer).size(), back);
        if (buffer[0] == '-') back = -back;
        if (std::llround(back * scale) == value) return buffer;
    }
    // Reached only if no precision up to 40 digits matched; the 40-digit text is returned.
    return buffer;
}

} // namespace fxcore
