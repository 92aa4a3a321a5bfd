// Loading the built bundle is silent wherever it lies: a host's scan (load,
// entry init, create, init and destroy the plug-in, entry deinit) in a
// process of its own writes nothing on standard output or standard error.
// Hosts log what plug-ins write there as if something were wrong.
#include "CommandTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class QuietLoad : public fxtest::CommandTest {};

TEST_F(QuietLoad, NothingIsWrittenFromFoldersOfAnyDepth) {
    char folder[] = "/tmp/fxcore_quiet_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string top = folder;
    struct Case {
        std::string file;       // where the bundle is copied
        std::string workingDir; // the host's working folder ("" to keep the test's)
        std::string given;      // the path the host loads ("" for `file`)
    };
    const Case cases[] = {
        {"/tmp/FXCorePedal_" + std::to_string(getpid()) + ".clap", "", ""}, // two components
        {top + "/FXCorePedal.clap", "", ""},                                // three, like /root/.clap/...
        {top + "/FXCorePedal.clap", top, "./FXCorePedal.clap"},             // relative to the host's folder
        {top + "/a/FXCorePedal.clap", "", ""},
        {top + "/a/b/c/d/FXCorePedal.clap", "", ""},
        {FXCORE_BUNDLE_PATH, "", ""}, // the build tree
    };
    for (const Case& c : cases) {
        const std::string given = c.given.empty() ? c.file : c.given;
        SCOPED_TRACE(given);
        if (c.file != FXCORE_BUNDLE_PATH) {
            fs::create_directories(fs::path(c.file).parent_path());
            fs::copy_file(FXCORE_BUNDLE_PATH, c.file, fs::copy_options::overwrite_existing);
        }
        const std::string cd = c.workingDir.empty() ? "" : "cd '" + c.workingDir + "' && ";
        const fxtest::CommandOutcome run = runCommand(cd + "'" FXCORE_HOST_PROBE "' '" + given + "' load");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    fs::remove(cases[0].file);
    fs::remove_all(top);
}

} // namespace
