// The plug-in runs the pedal's own programs as the native code the build
// made of them, and a custom program from a saved state on the interpreter.
#include "PluginTestSupport.h"

#include "EmbeddedPrograms.h"

#include <gtest/gtest.h>

namespace {

using namespace fxcoreplug;

void runOneBlock(FXCorePlugin& p) {
    fxhost::AudioBlock block(16);
    fxtest::runBlock(p, block, 16);
}

TEST(NativePrograms, ThePedalsModesRunNativeACustomProgramInterpreted) {
    FXCorePlugin p(nullptr);
    ASSERT_TRUE(p.activate(48000.0, 1, 512));
    for (int mode = 0; mode < 3; ++mode) {
        p.parameters().set(kParamMode, mode);
        runOneBlock(p);
        EXPECT_TRUE(p.engine().runsNative()) << "mode " << mode;
    }

    // A custom program with other words than the pedal's: the interpreter.
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::variantHex(10), "custom"));
    p.parameters().set(kParamProgram, 1.0); // the bank "(loaded)"
    runOneBlock(p);
    ASSERT_TRUE(fxtest::engineRuns(p, int(size_t(p.programSelector().slotCount())) - 1));
    EXPECT_FALSE(p.engine().runsNative());

    // The pedal's own ECHO, loaded as a custom program: its words are the
    // embedded ones, so it runs natively too.
    ASSERT_TRUE(fxtest::loadCustomProgram(p, kEmbeddedPrograms[1].hexText, "echo again"));
    runOneBlock(p);
    EXPECT_TRUE(p.engine().runsNative());
    p.deactivate();
}

} // namespace
