// MOD: the modulated delay after the reverb. Its delay, measured by matching
// the output against the reverb's output that the delay line takes in, sits
// 248 samples behind it at the centre and swings around that with LFO0, whose
// rate and depth TWEAK sets: slow and deep from its middle up, fast and
// shallow below, none in the middle. The delayed signal leaves doubled.

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace fxcore::firmware_test {
namespace {

constexpr int kModIn = 20029; // where the program stores the reverb's output rv
constexpr int kCentre = 248;
constexpr int kMinLag = 30, kMaxLag = 470;

// What the delay line takes in and what comes out.
struct ModRun {
    std::vector<float> rv, out;
};

ModRun runNoise(float tweak, int samples) {
    Pedal p(Mod, {0.0f, 0.0f, kTop, tweak});
    p.runSilence(20000);
    p.runSignal(noise(0.5, 4800, 2)); // the reverb's output builds up
    ModRun r;
    for (float x : noise(0.5, samples)) {
        r.out.push_back(p.run(x));
        r.rv.push_back(float(p.delayWord(kModIn)));
    }
    return r;
}

// The lag (with a parabola through the best three) at which out[t, t + n)
// best matches rv[t - lag, t - lag + n), and the gain between them there.
struct Match {
    double lag;
    double gain;
};
Match matchAt(const ModRun& r, size_t t, size_t n) {
    std::vector<double> score(kMaxLag + 2, 0.0);
    int best = kMinLag;
    for (int lag = kMinLag - 1; lag <= kMaxLag + 1; ++lag) {
        double c = 0, e = 0;
        for (size_t i = t; i < t + n; ++i) {
            c += double(r.out[i]) * r.rv[i - size_t(lag)];
            e += double(r.rv[i - size_t(lag)]) * r.rv[i - size_t(lag)];
        }
        score[size_t(lag)] = e > 0 ? c / std::sqrt(e) : 0.0;
        if (lag >= kMinLag && lag <= kMaxLag && score[size_t(lag)] > score[size_t(best)]) best = lag;
    }
    const double a = score[size_t(best - 1)], b = score[size_t(best)], c = score[size_t(best + 1)];
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    double num = 0, den = 0;
    for (size_t i = t; i < t + n; ++i) {
        num += double(r.out[i]) * r.rv[i - size_t(best)];
        den += double(r.rv[i - size_t(best)]) * r.rv[i - size_t(best)];
    }
    return {best + shift, num / den};
}

// The delay measured every `hop` samples over the run.
std::vector<float> delayCurve(const ModRun& r, size_t window, size_t hop) {
    std::vector<float> lags;
    for (size_t t = kMaxLag + 2; t + window <= r.out.size(); t += hop) lags.push_back(float(matchAt(r, t, window).lag));
    return lags;
}

struct ModulationCase {
    const char* name;
    float tweak;
    double swing;  // samples either side of the centre
    double rateHz; // LFO0
    int samples;   // two periods and a little more
    size_t window;
    size_t hop;
};
void PrintTo(const ModulationCase& c, std::ostream* os) { *os << c.name; }

class ModDelay : public ::testing::TestWithParam<ModulationCase> {};

// d = |T - 0.5| x 0.049988 x m in quarter samples, m = 0.99902 (slow) or
// 0.20020 (fast): 204.25 samples at TWEAK's top, 40.75 at its bottom.
TEST_P(ModDelay, DelaySwingsAroundItsCentreAtTheLfoRate) {
    const ModulationCase c = GetParam();
    const ModRun r = runNoise(c.tweak, c.samples);
    const std::vector<float> lags = delayCurve(r, c.window, c.hop);
    const double hi = peak(lags), lo = *std::min_element(lags.begin(), lags.end());
    EXPECT_NEAR((hi + lo) / 2, kCentre, 0.5);
    EXPECT_NEAR((hi - lo) / 2, c.swing, 0.75);
    const double rate = zeroCrossingFrequency(lags, 0, SIZE_MAX, kSampleRate / double(c.hop));
    EXPECT_NEAR(rate, c.rateHz, 0.01 * c.rateHz);
}

INSTANTIATE_TEST_SUITE_P(
    Tweak, ModDelay,
    ::testing::Values(ModulationCase{"SlowAndDeepAtTheTop", kTop, 204.25, 0.8743, 120000, 256, 240},
                      ModulationCase{"FastAndShallowAtTheBottom", 0.0f, 40.75, 5.1873, 24000, 128, 48}),
    [](const ::testing::TestParamInfo<ModulationCase>& info) { return std::string(info.param.name); });

// With TWEAK in its middle the delay stays at its centre, and the delayed
// signal leaves at twice its level (MIX at its top).
TEST(Mod, DelayRestsAtItsCentreWithTweakInTheMiddleAndDoublesTheSignal) {
    const ModRun r = runNoise(0.5f, 9600);
    for (size_t t = kMaxLag + 2; t + 512 <= r.out.size(); t += 1024) {
        const Match m = matchAt(r, t, 512);
        EXPECT_NEAR(m.lag, kCentre, 0.05) << t;
        EXPECT_NEAR(m.gain, 2.0 * potValue(kTop), 0.01) << t;
    }
}

} // namespace
} // namespace fxcore::firmware_test
