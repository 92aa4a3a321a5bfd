// The translator over the whole instruction set: random programs that use
// every operation (undefined words, jumps past the end and LDMX among them),
// translated at build time, run side by side with the interpreter on random
// inputs, pots and pins. Their outputs must be equal after every sample and
// their whole state all along.

#include "CoreStateDifferences.h"
#include "FXCoreCore.h"
#include "FXCoreProgram.h"
#include "NativePrograms.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace fxcore {
namespace {

class TranslatedProgram : public ::testing::TestWithParam<int> {};

TEST_P(TranslatedProgram, RunsLikeTheInterpreterSampleBySample) {
    const int n = GetParam();
    FXCoreProgram program;
    const std::string path = std::string(FXCORE_TEST_IMAGES) + "/every_operation_" + std::to_string(n) + ".hex";
    const FXCoreProgram::Result loaded = program.loadFromFile(path);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(fxcoreplug::kNativeProgramCount, 4u);

    auto interpreted = std::make_unique<FXCoreCore>();
    auto native = std::make_unique<FXCoreCore>();
    native->setNativePrograms(fxcoreplug::kNativePrograms, fxcoreplug::kNativeProgramCount);
    for (FXCoreCore* core : {interpreted.get(), native.get()}) ASSERT_TRUE(program.applyTo(*core));
    ASSERT_FALSE(interpreted->runsNative());
    ASSERT_TRUE(native->runsNative());

    std::mt19937 rng(77u + unsigned(n));
    const auto unit = [&] { return float(rng() % 4097) / 4096.0f; };
    for (int sample = 0; sample < 20000; ++sample) {
        if (sample % 97 == 0) {
            const float pots[6] = {unit(), unit(), unit(), unit(), unit(), unit()};
            const uint32_t pins = rng() & 0x7F;
            for (FXCoreCore* core : {interpreted.get(), native.get()}) {
                core->setPots(pots);
                core->pins = pins;
            }
        }
        const float in[4] = {2.2f * unit() - 1.1f, 2.0f * unit() - 1.0f, unit(), -unit()};
        interpreted->run(in);
        native->run(in);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(interpreted->out[k], native->out[k]) << "output " << k << ", sample " << sample;
        }
        // A difference stays in the state once made: comparing now and then finds it.
        if (sample % 16 == 0) {
            ASSERT_EQ(stateDifferences(*interpreted, *native), "") << "sample " << sample;
        }
    }
    EXPECT_EQ(stateDifferences(*interpreted, *native), "");
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, TranslatedProgram, ::testing::Values(0, 1, 2, 3));

} // namespace
} // namespace fxcore
