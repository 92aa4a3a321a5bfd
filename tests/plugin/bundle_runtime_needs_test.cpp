// The bundle loads on any Debian 12: it needs no C library newer than
// glibc 2.36 and no C++ runtime newer than GLIBCXX_3.4.30 and CXXABI_1.3.13
// (g++ 12's), the newest that Debian 12 has. A library compiled on a newer
// system would raise these without a word at build time; the loader would
// then refuse the bundle on a stock Debian 12.
#include "DynamicSymbols.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Each version the bundle's undefined symbols are bound to, with those
// symbols: what the dynamic loader checks against the system's libraries.
using VersionNeeds = std::map<std::string, std::vector<std::string>>;

VersionNeeds versionNeeds(const std::vector<std::string>& symbols) {
    VersionNeeds needs;
    for (const std::string& symbol : symbols) {
        const size_t at = symbol.find('@');
        if (at == std::string::npos || symbol[0] == '?') continue;
        const size_t version = symbol.find_first_not_of('@', at);
        needs[symbol.substr(version)].push_back(symbol.substr(0, at));
    }
    return needs;
}

// "GLIBC_2.34" with prefix "GLIBC_" gives {2, 34}; empty when the version
// does not start with the prefix followed by dotted numbers.
std::vector<int> versionNumbers(const std::string& version, const std::string& prefix) {
    if (version.compare(0, prefix.size(), prefix) != 0) return {};
    std::vector<int> numbers;
    std::string field;
    for (size_t i = prefix.size(); i <= version.size(); ++i) {
        if (i < version.size() && version[i] >= '0' && version[i] <= '9' && field.size() < 6) {
            field += version[i];
        } else if (!field.empty() && (i == version.size() || version[i] == '.')) {
            numbers.push_back(std::stoi(field));
            field.clear();
            if (i + 1 == version.size()) return {}; // a trailing dot
        } else {
            return {};
        }
    }
    return numbers;
}

struct Ceiling {
    const char* prefix;
    std::vector<int> newest;
};
const Ceiling kDebian12Runtimes[] = {
    {"GLIBC_", {2, 36}},
    {"GLIBCXX_", {3, 4, 30}},
    {"CXXABI_", {1, 3, 13}},
};

// The versions newer than the Debian 12 ceilings, each with the symbols that
// need it.
std::string tooNew(const VersionNeeds& needs) {
    std::string found;
    for (const auto& [version, symbols] : needs)
        for (const auto& ceiling : kDebian12Runtimes) {
            const auto numbers = versionNumbers(version, ceiling.prefix);
            if (numbers.empty() || numbers <= ceiling.newest) continue;
            found += version + ":";
            for (const auto& symbol : symbols) found += " " + symbol;
            found += "\n";
        }
    return found;
}

TEST(BundleRuntimeNeeds, NoRuntimeNewerThanDebian12) {
    const VersionNeeds needs = versionNeeds(fxtest::dynamicSymbols(FXCORE_BUNDLE_PATH, "--undefined-only"));
    // What the list must hold for the check to mean anything: the C
    // library's base version and the C++ runtime's, each with its symbols.
    ASSERT_FALSE(needs.count("GLIBC_2.2.5") == 0 || needs.at("GLIBC_2.2.5").empty());
    ASSERT_FALSE(needs.count("GLIBCXX_3.4") == 0 || needs.at("GLIBCXX_3.4").empty());
    EXPECT_EQ(tooNew(needs), "") << "the bundle needs versions Debian 12 lacks";
}

TEST(BundleRuntimeNeeds, VersionsNewerThanTheCeilingAreNamedWithTheirSymbols) {
    const VersionNeeds needs = versionNeeds({
        "ok@GLIBC_2.36",
        "__isoc23_strtol@GLIBC_2.38",
        "ok@GLIBCXX_3.4.30",
        "_ZSt21ios_base_library_initv@GLIBCXX_3.4.32",
        "ok@CXXABI_1.3.13",
        "__cxa_call_terminate@CXXABI_1.3.15",
        "private@GLIBC_PRIVATE",
        "unversioned",
        "?nm: a line that is no symbol@GLIBC_9.9",
    });
    EXPECT_EQ(tooNew(needs), "CXXABI_1.3.15: __cxa_call_terminate\n"
                             "GLIBCXX_3.4.32: _ZSt21ios_base_library_initv\n"
                             "GLIBC_2.38: __isoc23_strtol\n");
}

TEST(BundleRuntimeNeeds, VersionNumbersReadOnlyWellFormedVersions) {
    struct Case {
        const char* version;
        const char* prefix;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"GLIBC_2.2.5", "GLIBC_", {2, 2, 5}},
        {"GLIBC_2.36", "GLIBC_", {2, 36}},
        {"GLIBCXX_3.4.30", "GLIBCXX_", {3, 4, 30}},
        {"GLIBCXX_3.4.30", "GLIBC_", {}},
        {"GLIBC_PRIVATE", "GLIBC_", {}},
        {"GLIBC_2.", "GLIBC_", {}},
        {"GLIBC_", "GLIBC_", {}},
        {"GLIBC_2..3", "GLIBC_", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionNumbers(c.version, c.prefix), c.numbers) << c.version << " / " << c.prefix;
}

} // namespace
