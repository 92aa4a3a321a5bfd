// Preset directives land in the right fields of the power-up image, and
// everything a source does not preset keeps the program defaults.

#include "AsmTestSupport.h"
#include "FXCoreProgram.h"
#include "IntelHexWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fxcore::test {
namespace {

// Compares two preset blocks byte for byte with memcmp. That works only because the static_assert
// below proves the struct is all int32 fields with no padding, so no stray bytes can differ.
bool samePresets(const FXCoreCore::Presets& a, const FXCoreCore::Presets& b) {
    // The size must equal the three register arrays plus seven more int32 values. If a field is
    // added or changes type, this stops compiling instead of letting memcmp compare padding or
    // skip a field.
    static_assert(sizeof(FXCoreCore::Presets) ==
                      sizeof(int32_t) *
                          (FXCoreCore::kCoreRegisters + FXCoreCore::kMemoryRegisters + FXCoreCore::kSfrCount + 2 + 5),
                  "Presets is all int32 without padding");
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(AssemblerPresets, WithoutDirectivesThePresetsAreTheDefaults) {
    const AssemblyResult r = assemble("ABS R0\n", "t.fxasm");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(samePresets(r.presets, FXCoreProgram::defaultPresets()));
    // These pin a few default values that kAllPresets later moves away from: POT0_SHIFT at sfr 10
    // becomes 0, and TAP_MAX at sfr 44 becomes 0.
    EXPECT_EQ(r.presets.sfr[10], 10);
    EXPECT_EQ(r.presets.sfr[44], 32767);
    EXPECT_EQ(r.presets.tapLongPress, 36000);
}

// Sets every kind of preset, each away from its default.
const char kAllPresets[] = ".equ BASE 100\n"
                           ".creg R0 0xC0000001\n"
                           ".creg 15 -5\n"
                           ".creg R1 0.5\n"
                           ".creg R2 1.0\n"
                           ".creg R3 -1.0\n"
                           ".mreg 0 1\n"
                           ".mreg MREG127 0xFFFFFFFF\n"
                           ".mreg BASE + 9, 0x0000F000\n"
                           ".sfr POT0_SHIFT 0\n"
                           ".sfr 15 31\n"
                           ".sfr LFO0_RATE 754975\n"
                           ".sfr lfo3_rate -1\n"
                           ".sfr RAMP0_RATE 7\n"
                           ".sfr 33 -2097152\n"
                           ".sfr TAP_MAX 0\n"
                           ".sfr TAP_PERIOD 1234\n"
                           ".timing tapLongPress 1\n"
                           ".timing TAPDEBOUNCE 2\n"
                           ".timing switchDebounce 65535\n"
                           ".timing extraTiming0 4\n"
                           ".timing extraTiming1 0\n"
                           ".userinit 0 1\n"
                           "ABS R0\n";

TEST(AssemblerPresets, EachDirectiveFillsItsField) {
    const AssemblyResult r = assemble(kAllPresets, "t.fxasm");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    const FXCoreCore::Presets& p = r.presets;
    // A hex creg value keeps all 32 bits, so it is compared as unsigned to avoid a signed-overflow
    // literal.
    EXPECT_EQ(uint32_t(p.creg[0]), 0xC0000001u);
    EXPECT_EQ(p.creg[15], -5);
    // Fractions scale by 2^31: 0.5 gives 0x40000000. 1.0 would need 0x80000000, which does not
    // fit, so it saturates to 0x7FFFFFFF. -1.0 is exactly 0x80000000.
    EXPECT_EQ(p.creg[1], 0x40000000);
    EXPECT_EQ(p.creg[2], 0x7FFFFFFF);
    EXPECT_EQ(uint32_t(p.creg[3]), 0x80000000u);
    EXPECT_EQ(p.creg[4], 0);
    EXPECT_EQ(p.mreg[0], 1);
    // 0xFFFFFFFF is stored in the signed field and reads back as -1.
    EXPECT_EQ(p.mreg[127], -1);
    // The index BASE + 9 is evaluated with the .equ constant: 100 + 9 = 109. Index 108 is checked
    // to show the neighbour is untouched.
    EXPECT_EQ(p.mreg[109], 0xF000);
    EXPECT_EQ(p.mreg[108], 0);
    EXPECT_EQ(p.sfr[10], 0);
    // Sfr 11 is never preset, and the final defaults comparison confirms that 10 is its default.
    EXPECT_EQ(p.sfr[11], 10);
    EXPECT_EQ(p.sfr[15], 31);
    EXPECT_EQ(p.sfr[28], 754975);
    // lfo3_rate is written in lower case yet reaches sfr 31, so SFR names match regardless of
    // case.
    EXPECT_EQ(p.sfr[31], -1);
    EXPECT_EQ(p.sfr[32], 7);
    EXPECT_EQ(p.sfr[33], -2097152);
    EXPECT_EQ(p.sfr[44], 0);
    EXPECT_EQ(p.sfr[45], 1234);
    EXPECT_EQ(p.tapLongPress, 1);
    EXPECT_EQ(p.tapDebounce, 2);
    EXPECT_EQ(p.switchDebounce, 65535);
    EXPECT_EQ(p.extraTiming0, 4);
    EXPECT_EQ(p.extraTiming1, 0);
    EXPECT_EQ(p.userInit[0], 0);
    EXPECT_EQ(p.userInit[1], 1);

    // Nothing else moved.
    FXCoreCore::Presets expected = p;
    // Every field a directive set is put back to its default. If the result then equals the
    // defaults, no directive wrote anywhere else.
    const FXCoreCore::Presets defaults = FXCoreProgram::defaultPresets();
    for (int i : {0, 15, 1, 2, 3}) expected.creg[i] = defaults.creg[i];
    for (int i : {0, 127, 109}) expected.mreg[i] = defaults.mreg[i];
    for (int i : {10, 15, 28, 31, 32, 33, 44, 45}) expected.sfr[i] = defaults.sfr[i];
    expected.tapLongPress = defaults.tapLongPress;
    expected.tapDebounce = defaults.tapDebounce;
    expected.switchDebounce = defaults.switchDebounce;
    expected.extraTiming0 = defaults.extraTiming0;
    expected.extraTiming1 = defaults.extraTiming1;
    // Only userInit[1] is reset, so the 0 checked in userInit[0] is its default.
    expected.userInit[1] = defaults.userInit[1];
    EXPECT_TRUE(samePresets(expected, defaults));
}

// Writes words and presets as Intel hex and reads them back. The preset block must survive byte
// for byte, and the load must report no warnings.
TEST(AssemblerPresets, EveryAcceptedPresetSurvivesTheProgramImage) {
    const AssemblyResult r = assemble(kAllPresets, "t.fxasm");
    ASSERT_TRUE(r.ok);
    FXCoreProgram written;
    written.words = r.words;
    written.presets = r.presets;
    FXCoreProgram loaded;
    const FXCoreProgram::Result load = loaded.loadFromText(writeIntelHex(written));
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_TRUE(load.warnings.empty());
    EXPECT_EQ(loaded.words, r.words);
    EXPECT_TRUE(samePresets(loaded.presets, r.presets));
}

// A preset directive between statements makes no word, so the two statements give two words.
TEST(AssemblerPresets, DirectivesMayComeAnywhere) {
    const AssemblyResult r = assemble("ABS R0\n.mreg 5 9\nABS R1\n", "t.fxasm");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.words.size(), 2u);
    EXPECT_EQ(r.presets.mreg[5], 9);
}

} // namespace
} // namespace fxcore::test
