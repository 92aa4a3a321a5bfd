// The reverb of the three programs, measured on the output: the pre-delay
// that DELAY sets in SHIMMER and MOD, and the reverb's decay time, which
// REVERB sets in SHIMMER and MOD and which is fixed in ECHO.

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace fxcore::firmware_test {
namespace {

// The reverb's earliest output tap: 1234 samples after half 1's line input.
// An impulse reaches it through the all-passes' direct paths at once.
constexpr int kFirstTap = 1234;
// MOD's delay after the reverb, at its centre (TWEAK in its middle).
constexpr int kModCentre = 248;

// The sample at which an impulse response starts: the first that reaches a
// tenth of the response's peak.
size_t onset(const std::vector<float>& response) { return firstAbove(response, 0.1 * peak(response, 1), 1); }

// The response to an impulse once the pots and glides have settled: the
// output of a pedal that got the impulse minus that of a twin that got none
// (which leaves out ECHO's small constant offset).
std::vector<float> impulseResponse(int mode, const Knobs& knobs, int samples) {
    Pedal hit(mode, knobs), quiet(mode, knobs);
    hit.runSilence(60000);
    quiet.runSilence(60000);
    std::vector<float> response(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) response[size_t(i)] = hit.run(i == 0 ? 0.5f : 0.0f) - quiet.run(0.0f);
    return response;
}

struct PreDelayCase {
    const char* name;
    int mode;
    Knobs knobs;
    int preDelay;    // samples
    int afterReverb; // samples between the reverb's tap and the output
};
void PrintTo(const PreDelayCase& c, std::ostream* os) { *os << c.name; }

class PreDelay : public ::testing::TestWithParam<PreDelayCase> {};

// DELAY at its ends: SHIMMER's pre-delay runs from 3 to 2419 samples (the
// glide stops 0.16 sample short of 2420), MOD's from 0 to 4095; ECHO feeds
// its reverb without one. Where the pre-delay is 0 the input is stored before
// it is read in the same sample.
TEST_P(PreDelay, ImpulseReachesTheOutputAfterThePreDelayAndTheFirstTap) {
    const PreDelayCase c = GetParam();
    const std::vector<float> response = impulseResponse(c.mode, c.knobs, 7000);
    const size_t expected = size_t(c.preDelay + kFirstTap + c.afterReverb);
    EXPECT_EQ(onset(response), expected);
    // Before it only the dry impulse (MIX at its top leaves 0.4 % of it).
    EXPECT_LT(peak(response, 1, expected), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PreDelay,
    ::testing::Values(PreDelayCase{"ShimmerDelayAtZero", Shimmer, {0.0f, 0.0f, kTop, 0.5f}, 3, 0},
                      PreDelayCase{"ShimmerDelayAtTop", Shimmer, {0.0f, kTop, kTop, 0.5f}, 2419, 0},
                      PreDelayCase{"ModDelayAtZero", Mod, {0.0f, 0.0f, kTop, 0.5f}, 0, kModCentre},
                      PreDelayCase{"ModDelayAtTop", Mod, {0.0f, kTop, kTop, 0.5f}, 4095, kModCentre},
                      PreDelayCase{"EchoReverbFeed", Echo, {kTop, kTop, kTop, kJustAboveMiddle}, 0, 0}),
    [](const ::testing::TestParamInfo<PreDelayCase>& info) { return std::string(info.param.name); });

// LFO1 sweeps the length of each half's first all-pass by +-12.5 samples at
// 3.1632 Hz, so a steady tone leaves the reverb with sidebands 3.1632 Hz
// either side of it. A twin with LFO1 stopped has none.
class TankModulation : public ::testing::TestWithParam<int> {};

TEST_P(TankModulation, SteadyToneGainsSidebandsAtTheLfoRate) {
    const int mode = GetParam();
    const Knobs knobs = mode == Echo ? Knobs{kTop, kTop, kTop, kJustAboveMiddle} : Knobs{kTop, 0.0f, kTop, 0.5f};
    constexpr double kTone = 3000.0, kLfo1 = 889192 * kSampleRate / (2 * kPi * 2147483647.0);
    double sideband[2], offLine = 0;
    for (const bool stopped : {false, true}) {
        Pedal p(mode, knobs);
        if (stopped) p.core->sfr[29] = 0; // LFO1's rate
        p.runSilence(20000);
        const std::vector<float> out = p.runSignal(sine(kTone, 0.3, 120000));
        const size_t from = 24000;
        const double carrier = goertzel(out, kTone, from);
        sideband[stopped] = std::max(goertzel(out, kTone + kLfo1, from), goertzel(out, kTone - kLfo1, from)) / carrier;
        if (!stopped) offLine = goertzel(out, kTone + 5.5, from) / carrier;
    }
    EXPECT_GT(dbfs(sideband[0]), -30.0);
    EXPECT_GT(dbfs(sideband[0] / offLine), 10.0);
    EXPECT_GT(dbfs(sideband[0] / sideband[1]), 15.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TankModulation, ::testing::Values(0, 1, 2), modeTestName);

// The decay time of the reverb for each setting of REVERB. Each half of the
// figure-eight tank passes the other half's output on with gain `decay`, and
// its tone stage keeps 1 - k of the signal (plus a little of a band between
// its two low-passes); a round trip through both halves takes 14640 samples,
// and the all-passes keep everything. So the tail falls by
// 40 log10(1 / (decay (1 - k))) dB per 14640 samples. It is measured over the
// stretch from a quarter of that decay time (after the tail has built up) to
// 0.6 of it.
struct DecayCase {
    int mode;
    float reverb;
    double decay; // the cross-feed gain this setting gives
};
void PrintTo(const DecayCase& c, std::ostream* os) { *os << modeName(c.mode) << " REVERB " << c.reverb; }

class ReverbDecay : public ::testing::TestWithParam<DecayCase> {};

constexpr double kToneK[3] = {0.0185546875, 0.03125, 0.0986328125};

double expectedRt60(const DecayCase& c) {
    const double perHalf = c.decay * (1.0 - kToneK[c.mode]);
    return 60.0 / (40.0 * std::log10(1.0 / perHalf)) * (14640.0 / kSampleRate);
}

TEST_P(ReverbDecay, TailFallsAtTheRateOfTheCrossFeed) {
    const DecayCase c = GetParam();
    // ECHO: the echo at its longest and without repeats, so that it passes
    // before the measured stretch; elsewhere TWEAK in the middle.
    const Knobs knobs =
        c.mode == Echo ? Knobs{c.reverb, kTop, kTop, kJustAboveMiddle} : Knobs{c.reverb, 0.0f, kTop, 0.5f};
    Pedal p(c.mode, knobs);
    p.runSilence(20000);
    p.runSignal(noise(0.5, 4800));
    const double expected = expectedRt60(c);
    const std::vector<float> tail = p.runSilence(int(0.6 * expected * kSampleRate));
    const double from = std::max(0.25 * expected, 0.3);
    const double measured = rt60(decayDbPerSecond(tail, size_t(from * kSampleRate), tail.size()));
    EXPECT_NEAR(measured, expected, 0.15 * expected) << "REVERB " << c.reverb;
}

constexpr double kDecayBase = 0.2998046875, kDecayRange = 0.54998779;
constexpr double kEchoDecay = 0.999023 * kDecayRange + kDecayBase;
constexpr double kTopDecay = kDecayBase + 4095.0 / 4096 * kDecayRange;

INSTANTIATE_TEST_SUITE_P(
    Programs, ReverbDecay,
    ::testing::Values(DecayCase{Shimmer, 0.0f, kDecayBase}, DecayCase{Shimmer, 0.5f, kDecayBase + 0.5 * kDecayRange},
                      DecayCase{Shimmer, kTop, kTopDecay}, DecayCase{Mod, 0.0f, kDecayBase},
                      DecayCase{Mod, 0.5f, kDecayBase + 0.5 * kDecayRange}, DecayCase{Mod, kTop, kTopDecay},
                      DecayCase{Echo, 0.4f, kEchoDecay}, DecayCase{Echo, kTop, kEchoDecay}),
    [](const ::testing::TestParamInfo<DecayCase>& info) {
        return std::string(modeName(info.param.mode)) + "Reverb" + std::to_string(int(info.param.reverb * 100));
    });

} // namespace
} // namespace fxcore::firmware_test
