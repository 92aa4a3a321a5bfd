// Assembled programs run on the engine and do what their source says: the
// fractions, the upper-half constants, the skips and the presets mean the
// same to the chip as to the author.

#include "AsmTestSupport.h"
#include "FXCoreCore.h"

#include <gtest/gtest.h>

namespace fxcore::test {
namespace {

// Runs the source for one sample with silent inputs and returns the core.
void runOnce(const std::string& source, FXCoreCore& core) {
    const AssemblyResult r = assemble(source, "t.fxasm");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    core.setPresets(r.presets);
    ASSERT_TRUE(core.setProgram(r.words.data(), r.words.size()));
    const float in[4] = {0, 0, 0, 0};
    core.run(in);
}

TEST(AssembledProgramRun, ConstantsAndSkipsMeanWhatTheSourceSays) {
    FXCoreCore core;
    runOnce(".creg R4 -0.25\n"
            ".mreg 7 0x12345678\n"
            "        LDHK  R1, 0.5\n"
            "        ADDSH R1, 0.25         ; 0.75\n"
            "        STSF  ACC32, OUT0\n"
            "        MULH  R4, -0.5         ; 0.125\n"
            "        STSF  ACC32, OUT1\n"
            "        JZ    R2, over         ; R2 is 0: skips the next two words\n"
            "        LDHK  R3, -1.0\n"
            "        SETU  R3, USER0, 31\n"
            "over:   LDM   R5, MREG7\n"
            "        ADDK  R5, -8\n"
            "        STM   ACC32, 9\n",
            core);
    EXPECT_FLOAT_EQ(core.getOutput(0), 0.75f);
    EXPECT_FLOAT_EQ(core.getOutput(1), 0.125f);
    EXPECT_EQ(core.creg[3], 0);
    EXPECT_EQ(core.userOut[0], 0);
    EXPECT_EQ(core.mreg[9], 0x12345670);
}

} // namespace
} // namespace fxcore::test
