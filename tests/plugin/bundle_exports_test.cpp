// The bundle exports clap_entry and nothing else, so that its static copy of
// VSTGUI and every other symbol stay its own.
#include "DynamicSymbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BundleExports, OnlyClapEntry) {
    EXPECT_EQ(fxtest::dynamicSymbols(FXCORE_BUNDLE_PATH, "--defined-only"), std::vector<std::string>{"clap_entry"});
}

TEST(BundleExports, BundleIsAClapFile) {
    const std::string path = FXCORE_BUNDLE_PATH;
    EXPECT_EQ(path.substr(path.size() - 5), ".clap");
}

} // namespace
