// The contact-sheet tool writes one scale-2 picture per panel layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PanelLayouts.h"
#include "TestSupport.h"

namespace {

TEST(ContactSheet, WritesEveryLayoutAtScaleTwo) {
    namespace fs = std::filesystem;
    // The process id keeps concurrent runs apart. Removing the folder first clears pictures left
    // by an earlier run with the same id.
    const fs::path folder = fs::temp_directory_path() / ("fxcore_contact_sheets_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Quoting both the tool path and the folder keeps spaces intact through the shell. A non-zero
    // exit stops the test before any file is read.
    const std::string command = std::string("\"") + FXCORE_CONTACT_SHEET_TOOL + "\" \"" + folder.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const auto& layout : fxcoreplug::layouts::kPanels) {
        SCOPED_TRACE(layout.name);
        std::ifstream file(folder / (std::string(layout.name) + ".png"), std::ios::binary);
        ASSERT_TRUE(file);
        unsigned char header[24] = {};
        file.read(reinterpret_cast<char*>(header), sizeof header);
        ASSERT_TRUE(file);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
        // Bytes 16 and 20 hold the header chunk's width and height. They must be twice the
        // layout's size, e.g. a 394-wide layout gives 788.
        EXPECT_EQ(fxtest::bigEndian32(header + 16), uint32_t(layout.width * 2));
        EXPECT_EQ(fxtest::bigEndian32(header + 20), uint32_t(layout.height * 2));
    }
    fs::remove_all(folder);
}

TEST(ContactSheet, RefusesAMissingFolder) {
    // The tool's error text is discarded; only the non-zero exit status is checked.
    const std::string command = std::string("\"") + FXCORE_CONTACT_SHEET_TOOL + "\" /nonexistent/folder 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

} // namespace
