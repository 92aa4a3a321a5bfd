/*
 * Checks that applyTo copies a loaded FXCoreProgram into an FXCoreCore. The words go into program,
 * with programLength and programLoaded set, and the presets fill mreg, creg, sfr and userOut and
 * are also stored whole in core->presets. A program with no words still installs its presets, but
 * applyTo returns false and leaves the core unloaded with length 0.
 */
#include "FXCoreProgram.h"
#include "HexTextBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using fxcore::FXCoreCore;
using fxcore::FXCoreProgram;
using fxcoretest::HexTextBuilder;

TEST(ProgramApply, CoreHoldsTheProgramAndItsPresets) {
    FXCoreProgram p{};
    ASSERT_TRUE(p.loadFromText(HexTextBuilder()
                                   .data(0, fxcoretest::withChecksum(fxcoretest::le32({11, 12})))
                                   .data(2048, fxcoretest::withChecksum(fxcoretest::le32({21})))
                                   .program({0xAAAA0001, 0xBBBB0002, 0xCCCC0003})
                                   .eof()
                                   .str())
                    .ok);
    p.presets.userInit[1] = 1;

    const auto core = std::make_unique<FXCoreCore>();
    // A word past the new program's length must read 0 afterwards, so applying clears old content
    // rather than only overwriting the first programLength words.
    core->program[5] = 0x5555; // stale word from an earlier program
    EXPECT_TRUE(p.applyTo(*core));
    EXPECT_TRUE(core->programLoaded);
    EXPECT_EQ(core->programLength, 3);
    EXPECT_EQ(core->program[0], 0xAAAA0001u);
    EXPECT_EQ(core->program[2], 0xCCCC0003u);
    EXPECT_EQ(core->program[5], 0u);
    EXPECT_EQ(core->mreg[0], 11);
    EXPECT_EQ(core->mreg[1], 12);
    EXPECT_EQ(core->creg[0], 21);
    // The text has no SFR section, so these two values are the defaults (10 and 32767) reaching
    // the core.
    EXPECT_EQ(core->sfr[10], 10);
    EXPECT_EQ(core->sfr[44], 32767);
    EXPECT_EQ(core->userOut[1], 1);
    EXPECT_EQ(std::memcmp(&core->presets, &p.presets, sizeof p.presets), 0);
}

TEST(ProgramApply, ProgramWithoutWordsLeavesTheCoreUnloaded) {
    FXCoreProgram good{};
    ASSERT_TRUE(good.loadFromText(HexTextBuilder().program({1, 2}).eof().str()).ok);
    FXCoreProgram empty{};
    EXPECT_FALSE(empty.loadFromText(":00000001FF").ok);

    const auto core = std::make_unique<FXCoreCore>();
    ASSERT_TRUE(good.applyTo(*core));
    // The failed load left empty with no words, so applying it after good must drop the earlier
    // program.
    EXPECT_FALSE(empty.applyTo(*core));
    EXPECT_FALSE(core->programLoaded);
    EXPECT_EQ(core->programLength, 0);
    // The presets are still installed.
    EXPECT_EQ(core->sfr[10], 10);
}
