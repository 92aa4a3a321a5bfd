// Debounced switches: the switch word (SFR 9) with its one-sample edges, the
// raw pin word (SFR 8) and setPin.

#include "EngineTestSupport.h"

#include <vector>

namespace fxcore::test {
namespace {

// Pins are active low, so all seven bits set means nothing is pressed. In the word, bits 0..4 are
// SW0..SW4's levels, bit 15 is pin 5's, bits 5..9 are release edges and bits 10..14 are press
// edges.
constexpr uint32_t kAllReleased = 0x7F;
constexpr int32_t kIdleWord = 0x801F; // SW0..SW4 and pin 5 released, no edges

class SwitchTest : public CoreTest {
protected:
    void SetUp() override { load({kNop}); }

    // Only the switch debounce differs from the default timing presets.
    void withSwitchDebounce(int32_t samples) {
        FXCoreCore::Presets p = defaultTimingPresets();
        p.switchDebounce = samples;
        core.setPresets(p);
    }

    // Runs `n` samples with the given pin word and returns SFR 9 of each.
    std::vector<int32_t> runWithPins(uint32_t pins, int n) {
        std::vector<int32_t> words;
        for (int i = 0; i < n; ++i) {
            core.pins = pins;
            core.run(nullptr);
            words.push_back(core.sfr[SFR_SWITCHES]);
            // On every sample, switchEdges must equal the edge bits 5..14 of SFR 9.
            EXPECT_EQ(core.switchEdges, uint32_t(core.sfr[SFR_SWITCHES]) & 0x7FE0u);
        }
        return words;
    }
};

TEST_F(SwitchTest, APressIsTakenAfter480SamplesWithAOneSampleEdge) {
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(::testing::Message() << "SW" << p);
        core.reset();
        // Only pin p goes low. downLevel is the idle word with that switch's level bit cleared.
        const uint32_t pressed = kAllReleased & ~(1u << p);
        const int32_t downLevel = kIdleWord & ~(1 << p);

        const std::vector<int32_t> down = runWithPins(pressed, 1000);
        for (int n = 0; n < 479; ++n) ASSERT_EQ(down[n], kIdleWord) << n;
        // The 480th pressed sample takes the press and carries press edge bit 10 + p for that
        // sample only.
        EXPECT_EQ(down[479], downLevel | (1 << (10 + p)));
        for (int n = 480; n < 1000; ++n) ASSERT_EQ(down[n], downLevel) << n;
        // switchLevels holds six level bits, one for each of pins 0..5, each 1 while released.
        EXPECT_EQ(core.switchLevels, 0x3Fu & ~(1u << p));

        const std::vector<int32_t> up = runWithPins(kAllReleased, 1000);
        for (int n = 0; n < 479; ++n) ASSERT_EQ(up[n], downLevel) << n;
        EXPECT_EQ(up[479], kIdleWord | (1 << (5 + p)));
        for (int n = 480; n < 1000; ++n) ASSERT_EQ(up[n], kIdleWord) << n;
    }
}

TEST_F(SwitchTest, APressShorterThanTheDebounceIsNeverTaken) {
    // 479 pressed samples stop one short. The release that follows agrees with the taken state, so
    // none of the 1979 words change.
    std::vector<int32_t> words = runWithPins(kAllReleased & ~1u, 479);
    const std::vector<int32_t> after = runWithPins(kAllReleased, 1500);
    words.insert(words.end(), after.begin(), after.end());
    for (size_t n = 0; n < words.size(); ++n) ASSERT_EQ(words[n], kIdleWord) << n;
}

TEST_F(SwitchTest, AnAgreeingSampleRestartsTheCount) {
    runWithPins(kAllReleased & ~2u, 300);
    // One released sample agrees with the taken state and restarts the count, so the next press
    // needs a full 480 samples rather than the 180 left.
    runWithPins(kAllReleased, 1);
    const std::vector<int32_t> words = runWithPins(kAllReleased & ~2u, 500);
    for (int n = 0; n < 479; ++n) ASSERT_EQ(words[n], kIdleWord) << n;
    EXPECT_EQ(words[479], (kIdleWord & ~2) | (1 << 11));
}

TEST_F(SwitchTest, SixthSwitchHasALevelBitAndNoEdges) {
    // After the same 480 samples, pin 5 moves only bit 15, taking 0x801F to 0x001F with no edge
    // bits.
    const std::vector<int32_t> down = runWithPins(kAllReleased & ~(1u << 5), 600);
    for (int n = 0; n < 479; ++n) ASSERT_EQ(down[n], kIdleWord) << n;
    for (int n = 479; n < 600; ++n) ASSERT_EQ(down[n], 0x001F) << n;
    const std::vector<int32_t> up = runWithPins(kAllReleased, 600);
    for (int n = 0; n < 479; ++n) ASSERT_EQ(up[n], 0x001F) << n;
    for (int n = 479; n < 600; ++n) ASSERT_EQ(up[n], kIdleWord) << n;
}

TEST_F(SwitchTest, SeveralSwitchesAtOnce) {
    // Pins 0, 3 and 6 go low. Pin 6 has no bit in SFR 9, so only SW0 and SW3 are taken, with press
    // edges 10 and 13 in the same sample.
    const std::vector<int32_t> words = runWithPins(kAllReleased & ~0x09u & ~0x40u, 481);
    EXPECT_EQ(words[478], kIdleWord);
    EXPECT_EQ(words[479], (kIdleWord & ~0x09) | (1 << 10) | (1 << 13));
    EXPECT_EQ(words[480], kIdleWord & ~0x09);
}

TEST_F(SwitchTest, RawPinWordAppearsAtOnce) {
    const uint32_t patterns[] = {0x7F, 0x3F, 0x7E, 0x00, 0x55, 0x12345, 0xFFFFFFFF};
    for (uint32_t pins : patterns) {
        core.pins = pins;
        core.run(nullptr);
        // SFR 8 shows the low 16 bits of the pins at once, with no debounce; 0x12345 reads 0x2345.
        EXPECT_EQ(core.sfr[SFR_PINS], int32_t(pins & 0xFFFF)) << pins;
        EXPECT_EQ(core.readSFR(SFR_PINS), int32_t(pins & 0xFFFF)) << pins;
    }
}

TEST_F(SwitchTest, ShortDebounceTakesAChangeAtOnce) {
    // A debounce of 1 or less, including zero and negative values, takes a change on its first
    // sample.
    for (int32_t debounce : {1, 0, -5}) {
        SCOPED_TRACE(debounce);
        withSwitchDebounce(debounce);
        const std::vector<int32_t> down = runWithPins(kAllReleased & ~4u, 2);
        EXPECT_EQ(down[0], (kIdleWord & ~4) | (1 << 12));
        EXPECT_EQ(down[1], kIdleWord & ~4);
        const std::vector<int32_t> up = runWithPins(kAllReleased, 2);
        EXPECT_EQ(up[0], kIdleWord | (1 << 7));
        EXPECT_EQ(up[1], kIdleWord);
    }
}

TEST_F(SwitchTest, SwitchRegistersHoldTheirPresetsUntilTheFirstSample) {
    FXCoreCore::Presets p = defaultTimingPresets();
    p.sfr[SFR_PINS] = 0x1111;
    p.sfr[SFR_SWITCHES] = 0x2222;
    core.setPresets(p);
    EXPECT_EQ(core.readSFR(SFR_PINS), 0x1111);
    EXPECT_EQ(core.readSFR(SFR_SWITCHES), 0x2222);
    // The first sample overwrites both presets with the released pins (0x7F) and the idle word.
    core.run(nullptr);
    EXPECT_EQ(core.readSFR(SFR_PINS), 0x7F);
    EXPECT_EQ(core.readSFR(SFR_SWITCHES), kIdleWord);
}

TEST_F(SwitchTest, ResetReleasesEverythingAndForgetsCounts) {
    // Reset must clear the counts and restore the pins; otherwise the second run of 479 low
    // samples would take the presses.
    runWithPins(0, 479);
    core.reset();
    EXPECT_EQ(core.pins, kAllReleased);
    const std::vector<int32_t> words = runWithPins(0, 479);
    for (int n = 0; n < 479; ++n) ASSERT_EQ(words[n], kIdleWord) << n;
}

TEST(SetPin, ClearsABitWhenPressedAndSetsItWhenReleased) {
    FXCoreCore core;
    for (int pin = 0; pin <= 6; ++pin) {
        core.setPin(pin, true);
        EXPECT_EQ(core.pins, kAllReleased & ~(1u << pin)) << pin;
        core.setPin(pin, false);
        EXPECT_EQ(core.pins, kAllReleased) << pin;
    }
    core.pins = 0x00;
    // A release sets only that pin's bit, so from 0 it gives 0x08.
    core.setPin(3, false);
    EXPECT_EQ(core.pins, 0x08u);
    // Pins outside 0..6 leave the word untouched in both directions.
    for (int pin : {7, -1, 31, 32, kIntMin, kIntMax}) {
        core.setPin(pin, false);
        EXPECT_EQ(core.pins, 0x08u) << pin;
        core.setPin(pin, true);
        EXPECT_EQ(core.pins, 0x08u) << pin;
    }
    core.pins = 0x7F;
    for (int pin : {7, -1, 31}) {
        core.setPin(pin, true);
        EXPECT_EQ(core.pins, 0x7Fu) << pin;
    }
}

} // namespace
} // namespace fxcore::test
