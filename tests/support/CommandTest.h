#pragma once

// For the tests that run the project's command-line programs as a user does:
// scratch files of the test's own, removed when it ends, and a command's exit
// status with what it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fxtest {

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

struct CommandOutcome {
    int status; // the exit status; -1 when the command did not exit
    std::string out;
    std::string err;
};

class CommandTest : public ::testing::Test {
protected:
    // A file name of this test and process, so that test runs side by side
    // (the Release and sanitizer builds, parallel ctest) never share files.
    // The files go when the test ends. The slashes of a parameterised test's
    // names become underscores: every scratch file is directly in the
    // temporary folder.
    std::string scratchPath(const std::string& leaf) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string test = std::string(info->test_suite_name()) + "_" + std::to_string(getpid()) + "_" + info->name();
        std::replace(test.begin(), test.end(), '/', '_');
        m_scratchFiles.push_back(::testing::TempDir() + test + "_" + leaf);
        return m_scratchFiles.back();
    }

    // A new empty folder of this test's own, removed with all it holds when
    // the test ends: for runs whose files are named relative to one folder,
    // and for checking that a run leaves nothing behind in it.
    std::string scratchFolder() {
        const std::string path = scratchPath("folder" + std::to_string(m_scratchFolders.size()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directory(path);
        m_scratchFolders.push_back(path);
        return path;
    }

    // Runs a shell command line with its standard output and error captured
    // (so neither is a terminal).
    CommandOutcome runCommand(const std::string& command) {
        const std::string outFile = scratchPath("stdout.txt");
        const std::string errFile = scratchPath("stderr.txt");
        // A group, so that a redirection at the command's end stays its own.
        const int status = std::system(("{ " + command + "\n} >" + outFile + " 2>" + errFile).c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(outFile), readText(errFile)};
    }

    void TearDown() override {
        for (const std::string& path : m_scratchFiles) std::remove(path.c_str());
        m_scratchFiles.clear();
        std::error_code ignored;
        for (const std::string& path : m_scratchFolders) std::filesystem::remove_all(path, ignored);
        m_scratchFolders.clear();
    }

private:
    std::vector<std::string> m_scratchFiles;
    std::vector<std::string> m_scratchFolders;
};

} // namespace fxtest
