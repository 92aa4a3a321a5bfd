// SHIMMER: the octave shifter in the reverb's feedback (an octave up from
// TWEAK's middle upwards, down below it), the shimmer amount that TWEAK sets,
// the limiter on the shifter's feed, and the feed's DC blocker, without which
// the loop latches onto DC and holds the output at full scale.

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace fxcore::firmware_test {
namespace {

// Memory registers of the program.
constexpr int kReverbOut = 1; // r, the reverb's output
constexpr int kShifted = 4;   // the shifter's output

// The shifter's two heads sweep a 2048-sample window half a window apart and
// restart once per ramp period: 2048 samples up, 4096 down. A tone that does
// not fit whole cycles into half a window comes out as a cluster of lines
// around its octave, the strongest within one ramp rate of it; one that does
// (6 cycles in 1024 samples) comes out as one clean line at the octave.
constexpr double kUpRampRate = kSampleRate / 2048.0;
constexpr double kDownRampRate = kSampleRate / 4096.0;
constexpr double kWholeCycleTone = 6.0 * kSampleRate / 1024.0; // 281.25 Hz

// A steady tone through SHIMMER; the shifter's output and the pedal's output
// over the last second.
struct ShimmerRun {
    std::vector<float> shifted, out;
};
ShimmerRun runTone(double freq, float tweak) {
    Pedal p(Shimmer, {0.5f, 0.0f, kTop, tweak});
    p.runSilence(20000);
    p.runSignal(sine(freq, 0.5, 24000));
    ShimmerRun r;
    for (float x : sine(freq, 0.5, 48000, 2 * kPi * freq * 24000 / kSampleRate)) {
        r.out.push_back(p.run(x));
        r.shifted.push_back(float(p.mreg(kShifted)));
    }
    return r;
}

// The frequency of the strongest component in lo..hi: a scan in 1 Hz steps,
// then one in 1/16 Hz steps around its best.
Strongest strongestIn(const std::vector<float>& s, double lo, double hi) {
    std::vector<double> candidates;
    for (double f = lo; f <= hi; f += 1.0) candidates.push_back(f);
    const double coarse = strongest(s, candidates).freq;
    candidates.clear();
    for (double f = coarse - 1.0; f <= coarse + 1.0; f += 1.0 / 16) candidates.push_back(f);
    return strongest(s, candidates);
}

struct OctaveCase {
    const char* name;
    double tone;
    float tweak;
    double octave;    // where the shifted tone belongs
    double tolerance; // how far from it its strongest line may lie
};
void PrintTo(const OctaveCase& c, std::ostream* os) { *os << c.name; }

class ShimmerOctave : public ::testing::TestWithParam<OctaveCase> {};

TEST_P(ShimmerOctave, ShifterCarriesTheToneAnOctaveAway) {
    const OctaveCase c = GetParam();
    const ShimmerRun r = runTone(c.tone, c.tweak);
    const Strongest line = strongestIn(r.shifted, 0.75 * c.octave, 1.25 * c.octave);
    EXPECT_NEAR(line.freq, c.octave, c.tolerance);
    EXPECT_GT(line.amplitude, 0.005);
    // Hardly anything is left at the input's own frequency.
    EXPECT_LT(goertzel(r.shifted, c.tone), 0.1 * line.amplitude);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, ShimmerOctave,
    ::testing::Values(OctaveCase{"Up300", 300.0, kTop, 600.0, kUpRampRate},
                      OctaveCase{"Down300", 300.0, 0.0f, 150.0, kDownRampRate},
                      OctaveCase{"UpWholeCycles", kWholeCycleTone, kTop, 2 * kWholeCycleTone, 0.25},
                      OctaveCase{"DownWholeCycles", kWholeCycleTone, 0.0f, kWholeCycleTone / 2, 0.25}),
    [](const ::testing::TestParamInfo<OctaveCase>& info) { return std::string(info.param.name); });

// The shifted tone reaches the output in proportion to the shimmer amount
// |1.98999 T - 0.99023|: 0.99 at either end of TWEAK, 0.005 next to its
// middle.
TEST(Shimmer, AmountIsLargestAtTheEndsOfTweakAndVanishesAtItsMiddle) {
    const double up = 2 * kWholeCycleTone, down = kWholeCycleTone / 2;
    const double top = goertzel(runTone(kWholeCycleTone, kTop).out, up);
    const double belowTop = goertzel(runTone(kWholeCycleTone, kJustAboveMiddle).out, up);
    const double bottom = goertzel(runTone(kWholeCycleTone, 0.0f).out, down);
    const double aboveBottom = goertzel(runTone(kWholeCycleTone, kJustBelowMiddle).out, down);
    EXPECT_GT(top, 0.01);
    EXPECT_GT(bottom, 0.002);
    EXPECT_GT(dbfs(top / belowTop), 35.0);
    EXPECT_GT(dbfs(bottom / aboveBottom), 35.0);
}

// The feed is 1.3 x g x r with g = min(1, 0.25 / RMS(r)): below r's RMS of
// 0.25 it is 1.3 x r, above it is held at 0.325 RMS. A large offset at the
// input drives r past that; the limiter's gain then shows on the tone that
// rides on the offset.
TEST(Shimmer, LimiterHoldsTheFeedAtAbout0325Rms) {
    for (const double offset : {0.0, 0.75}) {
        Pedal p(Shimmer, {kTop, 0.0f, kTop, 0.5f});
        p.runSilence(20000);
        std::vector<float> in = sine(1000.0, 0.2, 72000);
        for (auto& x : in) x += float(offset);
        std::vector<float> feed, r;
        for (float x : in) {
            p.run(x);
            feed.push_back(float(p.delayWord(0)));
            r.push_back(float(p.mreg(kReverbOut)));
        }
        const size_t from = 48000;
        const double gain = goertzel(feed, 1000.0, from) / goertzel(r, 1000.0, from);
        const double level = rms(r, from);
        if (offset == 0.0) {
            EXPECT_LT(level, 0.25);
            EXPECT_NEAR(gain, 1.3, 0.02);
        } else {
            EXPECT_GT(level, 0.3);
            EXPECT_NEAR(gain * level, 0.325, 0.01) << "the limiter's output RMS";
        }
    }
}

// A loud burst and then half a second of DC at the input, followed by
// silence, with REVERB at its top and TWEAK at either end: the loop's gain
// at DC is about 2.4 there, and without the blocker any DC grows until the
// limiter holds it and the output stays at full-scale DC. With the blocker,
// what the shimmer adds (the output minus that of the same run with TWEAK in
// its middle, where there is no shimmer) dies away like the reverb.
struct LatchCase {
    const char* name;
    bool noiseBurst;
    float tweak;
};
void PrintTo(const LatchCase& c, std::ostream* os) { *os << c.name; }

class ShimmerDcLatch : public ::testing::TestWithParam<LatchCase> {};

std::vector<float> burstThenSilence(bool noiseBurst, float tweak) {
    Pedal p(Shimmer, {kTop, 0.5f, kTop, tweak});
    p.runSilence(12000);
    p.runSignal(noiseBurst ? noise(0.9, 48000) : sine(220.0, 0.9, 48000));
    p.runSignal(std::vector<float>(24000, 0.25f));
    return p.runSilence(7 * 48000);
}

TEST_P(ShimmerDcLatch, ShimmerFadesAfterBurstAndOffset) {
    const LatchCase c = GetParam();
    const std::vector<float> out = burstThenSilence(c.noiseBurst, c.tweak);
    const std::vector<float> reference = burstThenSilence(c.noiseBurst, 0.5f);
    std::vector<float> shimmer(out.size());
    for (size_t i = 0; i < out.size(); ++i) shimmer[i] = out[i] - reference[i];
    const size_t seventh = 6 * 48000;
    EXPECT_LT(dbfs(rms(shimmer, seventh)), -60.0);
    EXPECT_LT(peak(out, 3 * 48000), 0.25); // latched, it would sit at full scale
    EXPECT_LT(std::fabs(mean(out, seventh)), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Bursts, ShimmerDcLatch,
                         ::testing::Values(LatchCase{"NoiseTweakTop", true, kTop},
                                           LatchCase{"NoiseTweakBottom", true, 0.0f},
                                           LatchCase{"ToneTweakTop", false, kTop},
                                           LatchCase{"ToneTweakBottom", false, 0.0f}),
                         [](const ::testing::TestParamInfo<LatchCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace fxcore::firmware_test
