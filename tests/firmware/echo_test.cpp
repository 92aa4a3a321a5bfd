// ECHO: the echo time that DELAY sets (0 to 12514 samples), the feedback
// that TWEAK sets (none in its middle, bright repeats above it, dark ones
// below), and the level of the reverb beside the echo, which REVERB sets.

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace fxcore::firmware_test {
namespace {

constexpr int kLongestEcho = 12514;
constexpr double kImpulse = 0.5;

// The response to a pulse of `width` samples, after a settle period for the
// pots and the echo time's glide: the output of a pedal that got the pulse
// minus that of a twin that got none, which leaves out the echo input's
// small constant offset.
std::vector<float> pulseResponse(const Knobs& knobs, int samples, int width = 1) {
    Pedal hit(Echo, knobs), quiet(Echo, knobs);
    hit.runSilence(40000);
    quiet.runSilence(40000);
    std::vector<float> response(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        response[size_t(i)] = hit.run(i < width ? float(kImpulse) : 0.0f) - quiet.run(0.0f);
    return response;
}

// With DELAY at its top and the echo time settled, the impulse comes back
// 12514 samples later as 1.5 times its size (x 0.5 into the line, x 1.5 on the
// way back, x 2 in the wet mix), and only once with TWEAK in its middle.
TEST(Echo, ImpulseComesBack12514SamplesLater) {
    const std::vector<float> r = pulseResponse({0.0f, kTop, kTop, kJustAboveMiddle}, 2 * kLongestEcho + 100);
    EXPECT_EQ(peakIndex(r, 1), size_t(kLongestEcho));
    EXPECT_NEAR(r[kLongestEcho], 1.5 * kImpulse, 0.002);
    EXPECT_LT(peak(r, 1, kLongestEcho), 0.001);
    EXPECT_LT(peak(r, kLongestEcho + 1), 0.002);
}

// The echo time in whole samples: 0.99997 x 0.38202 x 32768 = 12514.6
// samples per unit of DELAY, rounded down; at DELAY 0 the echo sounds with
// the input itself.
TEST(Echo, EchoTimeFollowsDelayFromZeroTo12514Samples) {
    for (const float delay : {0.0f, 0.25f, 0.6f, kTop}) {
        const std::vector<float> r = pulseResponse({0.0f, delay, kTop, kJustAboveMiddle}, kLongestEcho + 100);
        const double expected = std::floor(potValue(delay) * 0.99997 * 0.38202 * 32768.0);
        EXPECT_NEAR(double(peakIndex(r)), expected, 1.0) << "DELAY " << delay;
        EXPECT_NEAR(std::fabs(r[peakIndex(r)]), 1.5 * kImpulse, 0.01) << "DELAY " << delay;
    }
}

// The sum of the k-th repeat of an impulse: its level at DC.
double repeatSum(const std::vector<float>& r, int k) {
    double sum = 0;
    for (size_t i = size_t(k * kLongestEcho); i < size_t(k * kLongestEcho + 1000); ++i) sum += r[i];
    return sum;
}

// The level of a stretch at a frequency, over a 1000-sample window from `from`.
double levelAt(const std::vector<float>& r, size_t from, double freq) {
    const double w = 2 * kPi * freq / kSampleRate;
    double re = 0, im = 0;
    for (size_t i = from; i < from + 1000; ++i) {
        re += r[i] * std::cos(w * double(i - from));
        im -= r[i] * std::sin(w * double(i - from));
    }
    return std::hypot(re, im);
}

// Each repeat feeds back 0.5 x a x the returned signal, a = |1.99902 T -
// 0.99902|, which is 0.999 at either end of TWEAK: bright repeats return
// 1.5 x the echo (loop gain 0.75 a), dark ones 1.65 x a one-pole low-pass of
// it (0.825 a at low frequencies, far less at high ones).
struct RepeatCase {
    const char* name;
    float tweak;
    double loopGain; // at DC
    bool dark;
};
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class EchoRepeats : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(EchoRepeats, RepeatsDecayByTheLoopGain) {
    const RepeatCase c = GetParam();
    // A pulse of 64 samples, so that the repeats' sums stand well above the
    // rounding of the 16-bit delay words.
    const std::vector<float> r = pulseResponse({0.0f, kTop, kTop, c.tweak}, 3 * kLongestEcho + 1100, 64);
    for (int k = 1; k <= 2; ++k)
        EXPECT_NEAR(repeatSum(r, k + 1) / repeatSum(r, k), c.loopGain, 0.005) << "repeat " << k;
    // The first repeat of an impulse: its high end against its low end.
    const std::vector<float> impulse = pulseResponse({0.0f, kTop, kTop, c.tweak}, kLongestEcho + 1000);
    const double tilt = dbfs(levelAt(impulse, kLongestEcho, 8000.0) / levelAt(impulse, kLongestEcho, 200.0));
    if (c.dark) {
        EXPECT_LT(tilt, -15.0);
    } else {
        EXPECT_NEAR(tilt, 0.0, 0.5);
    }
}

// a = |1.99902 T - 0.99902| with the program's constants.
constexpr double kSlope = 32736.0 / 32768.0;
constexpr double amount(double t) {
    return (1.0 + kSlope) * t - kSlope < 0 ? kSlope - (1.0 + kSlope) * t : (1.0 + kSlope) * t - kSlope;
}
INSTANTIATE_TEST_SUITE_P(Tweak, EchoRepeats,
                         ::testing::Values(RepeatCase{"BrightAtTheTop", kTop, 0.75 * amount(4095.0 / 4096.0), false},
                                           RepeatCase{"DarkAtTheBottom", 0.0f, 0.825 * amount(0.0), true}),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// With TWEAK in its middle there are no repeats at all.
TEST(Echo, NoRepeatsWithTweakInTheMiddle) {
    const std::vector<float> r = pulseResponse({0.0f, kTop, kTop, kJustAboveMiddle}, 2 * kLongestEcho + 1100);
    EXPECT_LT(std::fabs(repeatSum(r, 2)), 0.002 * std::fabs(repeatSum(r, 1)));
}

// REVERB sets the reverb's level in the wet signal: before the echo returns
// the output is the reverb alone, in proportion to REVERB.
TEST(Echo, ReverbLevelFollowsReverb) {
    double level[3];
    const float settings[3] = {0.0f, 0.5f, kTop};
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> r = pulseResponse({settings[i], kTop, kTop, kJustAboveMiddle}, 12000);
        level[i] = rms(r, 1000);
    }
    EXPECT_LT(level[0], 1e-6);
    EXPECT_GT(level[1], 5e-4);
    EXPECT_NEAR(level[2] / level[1], potValue(kTop) / 0.5, 0.02);
}

} // namespace
} // namespace fxcore::firmware_test
