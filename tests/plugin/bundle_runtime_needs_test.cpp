// The bundle loads on any Debian 12: it needs no C library newer than
// glibc 2.36 and no C++ runtime newer than GLIBCXX_3.4.30 and CXXABI_1.3.13
// (g++ 12's), the newest that Debian 12 has. A library compiled on a newer system would
// raise these without a word at build time; the loader would then refuse
// the bundle on a stock Debian 12.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ElfVersionNeeds.h"

namespace {

using fxcoretest::readVersionNeeds;
using fxcoretest::versionNumbers;

struct Ceiling {
    const char* prefix;
    std::vector<int> newest;
};
const Ceiling kDebian12Runtimes[] = {
    {"GLIBC_", {2, 36}},
    {"GLIBCXX_", {3, 4, 30}},
    {"CXXABI_", {1, 3, 13}},
};

// The versions of the list that are newer than the Debian 12 ceilings, each
// with the symbols that need it.
std::string tooNew(const std::vector<fxcoretest::VersionNeed>& needs) {
    std::string found;
    for (const auto& need : needs)
        for (const auto& ceiling : kDebian12Runtimes) {
            const auto numbers = versionNumbers(need.version, ceiling.prefix);
            if (numbers.empty() || numbers <= ceiling.newest) continue;
            found += need.library + " " + need.version + ":";
            for (const auto& symbol : need.symbols) found += " " + symbol;
            found += "\n";
        }
    return found;
}

TEST(BundleRuntimeNeeds, NoRuntimeNewerThanDebian12) {
    const auto needs = readVersionNeeds(FXCORE_BUNDLE_PATH);
    EXPECT_EQ(tooNew(needs), "") << "the bundle needs versions Debian 12 lacks";
}

// The reader sees what the loader sees: the bundle's C and C++ runtime needs
// with the symbols that ask for them (an empty list would pass the test
// above without reading anything).
TEST(BundleRuntimeNeeds, ReaderFindsTheRuntimesAndTheirSymbols) {
    const auto needs = readVersionNeeds(FXCORE_BUNDLE_PATH);
    bool libcBase = false, libstdcxx = false;
    for (const auto& need : needs) {
        if (need.library == "libc.so.6" && need.version == "GLIBC_2.2.5") {
            libcBase = true;
            EXPECT_FALSE(need.symbols.empty());
        }
        if (need.library == "libstdc++.so.6" && need.version.rfind("GLIBCXX_3.4", 0) == 0)
            libstdcxx = libstdcxx || !need.symbols.empty();
    }
    EXPECT_TRUE(libcBase);
    EXPECT_TRUE(libstdcxx);
}

TEST(BundleRuntimeNeeds, VersionsNewerThanTheCeilingAreNamedWithTheirSymbols) {
    const std::vector<fxcoretest::VersionNeed> needs = {
        {"libc.so.6", "GLIBC_2.36", {"ok"}},
        {"libc.so.6", "GLIBC_2.38", {"__isoc23_strtol"}},
        {"libstdc++.so.6", "GLIBCXX_3.4.30", {"ok"}},
        {"libstdc++.so.6", "GLIBCXX_3.4.32", {"_ZSt21ios_base_library_initv"}},
        {"libstdc++.so.6", "CXXABI_1.3.13", {"ok"}},
        {"libstdc++.so.6", "CXXABI_1.3.15", {"__cxa_call_terminate"}},
        {"libc.so.6", "GLIBC_PRIVATE", {"private"}},
    };
    EXPECT_EQ(tooNew(needs),
              "libc.so.6 GLIBC_2.38: __isoc23_strtol\n"
              "libstdc++.so.6 GLIBCXX_3.4.32: _ZSt21ios_base_library_initv\n"
              "libstdc++.so.6 CXXABI_1.3.15: __cxa_call_terminate\n");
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

TEST(BundleRuntimeNeeds, ReaderRefusesAFileThatIsNoElf) {
    EXPECT_THROW(readVersionNeeds(__FILE__), std::runtime_error);
    EXPECT_THROW(readVersionNeeds("/nonexistent/bundle.clap"), std::runtime_error);
}

} // namespace
