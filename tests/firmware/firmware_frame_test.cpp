// The frame that all three programs share, tested on each: the footswitch
// (debounced press and release, the hold that does not toggle), the LED and
// its blink while the switch is held, the trails fade while bypassed, the
// input gating, the dry/wet mix and the silent outputs 2 and 3.

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fxcore::firmware_test {
namespace {

constexpr int kDebounce = 480;
constexpr int kHoldSamples = 28384;
constexpr int32_t kFullScale = 0x7FFFFFFF;
constexpr int kFadeStepSamples = 8;
constexpr int32_t kFadeStep = 32768;
constexpr int kFadeSteps = 65535; // full scale down to 32767

// Settings that leave a long wet tail in each mode.
const Knobs kTailKnobs[3] = {
    {0.8f, 0.3f, kTop, 0.5f}, // SHIMMER: long reverb, little shimmer
    {kTop, 0.5f, kTop, 0.9f}, // ECHO: reverb beside repeating echoes
    {0.8f, 0.3f, kTop, 0.8f}, // MOD: long reverb, slow modulation
};

class Frame : public ::testing::TestWithParam<int> {};

// A press of `samples`, then the release; returns after the release sample.
void press(Pedal& p, int samples) {
    p.setFootswitch(true);
    p.runSilence(samples);
    p.setFootswitch(false);
}

// A 25 ms press toggles bypass in the 480th sample after the release, at
// the debounced release edge; a second press engages again. The LED shows
// the engaged state.
TEST_P(Frame, ShortPressTogglesAtTheDebouncedReleaseEdge) {
    Pedal p(GetParam());
    p.runSilence(100);
    ASSERT_TRUE(p.engaged());
    EXPECT_EQ(p.core->userOut[0], 1);
    for (int round = 0; round < 2; ++round) {
        const bool before = p.engaged();
        press(p, 1200);
        for (int k = 1; k <= kDebounce; ++k) {
            p.run(0.0f);
            ASSERT_EQ(p.engaged(), k < kDebounce ? before : !before) << "round " << round << ", sample " << k;
        }
        p.runSilence(10);
        EXPECT_EQ(p.core->userOut[0], p.engaged() ? 1 : 0);
        EXPECT_EQ(p.core->userOut[1], 0);
    }
    EXPECT_TRUE(p.engaged());
}

// A release later than 28384 samples after the debounced press does not
// toggle. From the end of the countdown until the release edge the LED
// blinks with bit 12 of the sample counter; before and after it is lit.
TEST_P(Frame, LongHoldDoesNotToggleAndBlinksTheLedUntilTheRelease) {
    Pedal p(GetParam());
    p.runSilence(100);
    const auto blink = [&] { return ((p.core->sampleCounter - 1) >> 12) & 1; }; // of the sample just run
    const int firstBlink = kDebounce + kHoldSamples + 2; // countdown out, hold state taken, then shown
    int blinkOff = 0;
    p.setFootswitch(true);
    for (int n = 1; n <= 40000; ++n) {
        p.run(0.0f);
        const int expected = n < firstBlink ? 1 : blink();
        ASSERT_EQ(p.core->userOut[0], expected) << "held sample " << n;
        blinkOff += p.core->userOut[0] == 0;
    }
    EXPECT_GT(blinkOff, 4000); // at least one dark phase of 4096 samples
    p.setFootswitch(false);
    for (int m = 1; m <= kDebounce + 100; ++m) {
        p.run(0.0f);
        const int expected = m <= kDebounce ? blink() : 1;
        ASSERT_EQ(p.core->userOut[0], expected) << "released sample " << m;
    }
    EXPECT_TRUE(p.engaged());
    float duty[2];
    p.core->readUserDuty(duty);
    EXPECT_GT(duty[0], 0.6f);
    EXPECT_LT(duty[0], 0.95f);
}

// Bypassed, the fade gain falls by 32768 every 8th sample, from full scale
// to 32767 in 524280 samples (10.92 s); the tail is the engaged tail scaled
// by the gain squared and ends in silence. Meanwhile the input reaches the
// outputs unchanged and nothing new enters the effect.
TEST_P(Frame, BypassedTailFadesToSilenceOverElevenSeconds) {
    const int mode = GetParam();
    Pedal bypassed(mode, kTailKnobs[mode]), engaged(mode, kTailKnobs[mode]), playing(mode, kTailKnobs[mode]);
    Pedal* all[3] = {&bypassed, &engaged, &playing};
    const std::vector<float> burst = noise(0.2, 24000);
    for (Pedal* p : all) {
        p->runSilence(12000);
        p->runSignal(burst);
    }
    // Bypass the first and third; the second stays engaged. The toggle comes
    // in the 480th sample after the release, after that sample's input has
    // been taken.
    for (Pedal* p : {&bypassed, &playing}) press(*p, 1200);
    engaged.runSilence(1200);
    for (Pedal* p : all) p->runSilence(kDebounce);
    ASSERT_FALSE(bypassed.engaged());
    ASSERT_FALSE(playing.engaged());
    const int32_t firstCounter = bypassed.core->sampleCounter - 1; // of the first bypassed sample
    const std::vector<float> tone = sine(440.0, 0.1, 12000);
    std::vector<float> a, b, c;
    for (float x : tone) {
        a.push_back(bypassed.run(0.0f));
        b.push_back(engaged.run(0.0f));
        c.push_back(playing.run(x));
    }
    for (size_t i = 0; i < tone.size(); ++i) ASSERT_NEAR(c[i] - a[i], tone[i], 1e-6) << i;
    EXPECT_EQ(bypassed.core->userOut[0], 0);

    const auto elapsed = [&] { return bypassed.core->sampleCounter - firstCounter; };
    const auto expectedFade = [&] {
        const int32_t steps = (firstCounter + elapsed() + kFadeStepSamples - 1) / kFadeStepSamples -
                              (firstCounter + kFadeStepSamples - 1) / kFadeStepSamples;
        return kFullScale - kFadeStep * std::min(steps, kFadeSteps);
    };
    EXPECT_EQ(bypassed.core->mreg[114], expectedFade());

    // The tail against the engaged twin's, at a few points.
    for (const double seconds : {0.5, 1.5, 3.0}) {
        const int until = int(seconds * kSampleRate) - elapsed();
        a.clear();
        b.clear();
        for (int i = 0; i < until; ++i) a.push_back(bypassed.run(0.0f));
        for (int i = 0; i < until; ++i) b.push_back(engaged.run(0.0f));
        const double f = bypassed.core->mreg[114] / double(kFullScale);
        EXPECT_EQ(bypassed.core->mreg[114], expectedFade()) << seconds << " s";
        EXPECT_NEAR(f, 1.0 - seconds / 10.9225, 0.001) << seconds << " s";
        const size_t window = 2400;
        const double ratio = rms(a, a.size() - window) / rms(b, b.size() - window);
        EXPECT_NEAR(ratio, f * f, 0.02 * f * f) << seconds << " s";
        EXPECT_GT(rms(b, b.size() - window), 5e-5) << "the engaged tail must still be audible at " << seconds << " s";
    }
    // To the end of the fade and past it.
    const int32_t fadeEnd = kFadeSteps * kFadeStepSamples;
    bypassed.runSilence(fadeEnd - elapsed() - 16);
    EXPECT_GT(bypassed.core->mreg[114], 32767);
    const std::vector<float> end = bypassed.runSilence(4800);
    EXPECT_EQ(bypassed.core->mreg[114], 32767);
    EXPECT_LT(peak(end, 100), 1e-8);
}

// With L = -R the mono input is zero, so the difference of the outputs is the
// dry path alone: dry = 1 - MIX^16, the same on both channels.
TEST_P(Frame, DryGainFallsAsMixToTheSixteenth) {
    for (const float mix : {0.0f, 0.5f, 0.9f, kTop}) {
        Knobs knobs = kTailKnobs[GetParam()];
        knobs.mix = mix;
        Pedal p(GetParam(), knobs);
        p.runSilence(14000);
        const std::vector<float> s = sine(1000.0, 0.4, 4800);
        double num = 0, den = 0;
        for (float x : s) {
            p.run(x, -x);
            const double d = double(p.core->getOutput(0)) - p.core->getOutput(1);
            num += d * (2.0 * x);
            den += (2.0 * x) * (2.0 * x);
        }
        const double m = potValue(mix);
        EXPECT_NEAR(num / den, 1.0 - std::pow(m, 16), 2e-4) << "MIX " << mix;
    }
}

// Engaged with MIX at 0 the outputs are the inputs, stereo; outputs 2 and 3
// stay silent in every case.
TEST_P(Frame, MixAtZeroPassesTheInputAndOutputsTwoAndThreeStaySilent) {
    for (const float mix : {0.0f, kTop}) {
        Knobs knobs = kTailKnobs[GetParam()];
        knobs.mix = mix;
        Pedal p(GetParam(), knobs);
        p.runSilence(14000);
        const std::vector<float> left = noise(0.7, 24000, 1), right = sine(300.0, 0.6, 24000);
        for (size_t i = 0; i < left.size(); ++i) {
            p.run(left[i], right[i]);
            if (mix == 0.0f) {
                ASSERT_NEAR(p.core->getOutput(0), left[i], 1e-6) << i;
                ASSERT_NEAR(p.core->getOutput(1), right[i], 1e-6) << i;
            }
            ASSERT_EQ(p.core->getOutput(2), 0.0f) << i;
            ASSERT_EQ(p.core->getOutput(3), 0.0f) << i;
        }
        if (mix != 0.0f) {
            EXPECT_GT(rms(p.runSilence(4800)), 1e-3) << "a wet signal";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Frame, ::testing::Values(0, 1, 2), modeTestName);

} // namespace
} // namespace fxcore::firmware_test
