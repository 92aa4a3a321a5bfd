// The built bundle's GUI where no X server can be reached: every call gives
// its answer (false for create and set_parent) and nothing crashes, and the
// plug-in plays and keeps its state as before. Each case runs in a host
// process of its own (clap_host_probe) with the environment it needs: the
// toolkit keeps its X connection for the life of a process, so this one
// cannot stand in for a machine without a display. They need no X server
// of the test's.
#include "CommandTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Environment {
    const char* name;
    const char* shell; // prefix of the command line
};

// DISPLAY unset, empty, and naming a server that does not exist.
constexpr Environment kWithoutDisplay[] = {
    {"DISPLAY unset", "env -u DISPLAY "},
    {"DISPLAY empty", "env DISPLAY= "},
    {"DISPLAY :987", "env DISPLAY=:987 "},
};

class GuiWithoutDisplay : public fxtest::CommandTest {
protected:
    fxtest::CommandOutcome probe(const std::string& prefix, const std::string& road) {
        return runCommand(prefix + "'" FXCORE_HOST_PROBE "' '" FXCORE_BUNDLE_PATH "' " + road);
    }
};

TEST_F(GuiWithoutDisplay, CreateAndSetParentAreRefusedAndThePlugInWorksOn) {
    for (const Environment& e : kWithoutDisplay) {
        SCOPED_TRACE(e.name);
        const fxtest::CommandOutcome run = probe(e.shell, "no-display");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

// The X server is there at create and gone at set_parent (its own Xvfb,
// which the probe ends): set_parent is refused and adds nothing with the
// host, and the plug-in carries on.
TEST_F(GuiWithoutDisplay, TheXServerGoneAfterCreate) {
    const fxtest::CommandOutcome run = probe("", "server-gone");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

} // namespace
