// The bundle exports clap_entry and nothing else, so that its static copy of
// VSTGUI and every other symbol stay its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> definedDynamicSymbols(const std::string& path) {
    const std::string command = std::string(FXCORE_NM) + " -D --defined-only '" + path + "' 2>&1";
    std::vector<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.push_back(name);
        else
            names.push_back(std::string("?") + line);
    }
    EXPECT_EQ(pclose(pipe), 0);
    return names;
}

TEST(BundleExports, OnlyClapEntry) {
    EXPECT_EQ(definedDynamicSymbols(FXCORE_BUNDLE_PATH), std::vector<std::string>{"clap_entry"});
}

TEST(BundleExports, BundleIsAClapFile) {
    const std::string path = FXCORE_BUNDLE_PATH;
    EXPECT_EQ(path.substr(path.size() - 5), ".clap");
}

} // namespace
