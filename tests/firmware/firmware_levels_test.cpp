// How loud the three programs are, worked out by hand and measured on the
// output: every output tap of the reverb arrives at its time with its gain,
// and the wet signal carries no DC (the pedal's output is AC-coupled) while
// its low end stays as it was.

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace fxcore::firmware_test {
namespace {

// ---- The reverb's output taps -----------------------------------------------
//
// A single-sample impulse reaches each output tap first through the direct
// paths of the all-passes: an APRD/APWD pair whose line is still empty passes
// its coefficient register c (a negative value in all three programs). From
// the unit impulse on both inputs (mono = 1) to the output, at the tap's time:
//   program's send to the reverb x 0.25 (reverb input scaling)
//   x c_in for each input all-pass x c_tank for each of the half's two
//   x the tone stage's first-sample gain x the tap's gain
//   x the program's wet scaling x MIX.
// The tone stage on x: lp1 = a1 x, lp2 = a2 lp1, y = x + k ((lp1 - lp2) - x),
// so its first sample passes 1 + k (a1 (1 - a2) - 1).
constexpr double kLp1 = 0.50323486, kLp2 = 0.27447510;
constexpr double toneFirstSample(double k) { return 1.0 + k * (kLp1 * (1.0 - kLp2) - 1.0); }

// The coefficient registers R0 (input) and R1 (tank) as fractions: SHIMMER and
// MOD 0xC0000001 and 0xB3400001, ECHO 0xBB000001 and 0xB9800001; the 2^-31
// they carry is negligible.
constexpr double kShimmerIn = -0.5, kEchoIn = -0.5390625, kModIn = -0.5;
constexpr double kShimmerTank = -0.599609375, kEchoTank = -0.55078125, kModTank = -0.599609375;

// The mono signal into the reverb, per unit of mono, and the scaling from the
// sum of the taps to the wet signal.
//   SHIMMER: p = 0.8 x 0.4 x mono; wet = 1.3 x 4 x r.
//   ECHO:    x = 0.5 x mono; wet = 4 x 0.5 x REVERB x rv.
//   MOD:     mono itself; wet = 2 x rv (248 samples later).
constexpr double kShimmerSend = 0.8 * 0.4, kEchoSend = 0.5, kModSend = 1.0;
constexpr double kShimmerWet = 1.3 * 4.0, kModWet = 2.0;
double echoWet() { return 4.0 * 0.5 * potValue(kTop); } // REVERB at its top

double reverbToLine(double send, double cIn, int inputAllPasses, double cTank, double toneK) {
    return send * 0.25 * std::pow(cIn, inputAllPasses) * cTank * cTank * toneFirstSample(toneK);
}

struct TapCase {
    const char* name;
    int mode;
    int at;          // samples after the impulse
    double lineGain; // from mono to the half's delay line
    double tapGain;  // the tap's gain
    double wetGain;  // from the sum of the taps to the wet signal
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class ReverbTaps : public ::testing::TestWithParam<TapCase> {};

// REVERB and MIX at their tops, DELAY at 0 (SHIMMER's pre-delay is then 3
// samples, MOD's 0), TWEAK where the program adds nothing else: SHIMMER's
// shimmer amount and ECHO's repeats are next to nothing there, and MOD's
// delay rests at its centre.
TEST_P(ReverbTaps, EachTapArrivesAtItsTimeWithItsGain) {
    const TapCase c = GetParam();
    const Knobs knobs{kTop, c.mode == Echo ? kTop : 0.0f, kTop, c.mode == Echo ? kJustAboveMiddle : 0.5f};
    Pedal hit(c.mode, knobs), quiet(c.mode, knobs);
    hit.runSilence(60000);
    quiet.runSilence(60000);
    double response = 0;
    for (int i = 0; i <= c.at; ++i) response = double(hit.run(i == 0 ? 1.0f : 0.0f)) - quiet.run(0.0f);

    const double mix = potValue(kTop);
    const double expected = c.lineGain * c.tapGain * c.wetGain * mix;
    // Each 16-bit delay word on the way (the half's line, and MOD's own delay)
    // drops up to one step of 2^-15; the rest is the constants' rounding.
    const double tolerance = 2.0 * c.wetGain * mix / 32768.0 + 0.002 * std::fabs(expected);
    EXPECT_NEAR(response, expected, tolerance);
}

const double kShimmerLine = reverbToLine(kShimmerSend, kShimmerIn, 3, kShimmerTank, 0.0185546875);
const double kEchoLine = reverbToLine(kEchoSend, kEchoIn, 2, kEchoTank, 0.03125);
const double kModLine = reverbToLine(kModSend, kModIn, 2, kModTank, 0.0986328125);
constexpr int kShimmerPreDelay = 3, kModDelay = 248;

INSTANTIATE_TEST_SUITE_P(
    Programs, ReverbTaps,
    ::testing::Values(
        TapCase{"ShimmerHalf1At2093", Shimmer, kShimmerPreDelay + 2093, kShimmerLine, 0.30078125, kShimmerWet},
        TapCase{"ShimmerHalf2At2793", Shimmer, kShimmerPreDelay + 2793, kShimmerLine, 0.69921875, kShimmerWet},
        TapCase{"ShimmerHalf1At1234", Shimmer, kShimmerPreDelay + 1234, kShimmerLine, 0.400390625, kShimmerWet},
        TapCase{"ShimmerHalf2At2267", Shimmer, kShimmerPreDelay + 2267, kShimmerLine, 0.599609375, kShimmerWet},
        TapCase{"EchoHalf1At1234", Echo, 1234, kEchoLine, 1.09960938, echoWet()},
        TapCase{"EchoHalf2At2267", Echo, 2267, kEchoLine, 1.0, echoWet()},
        TapCase{"ModHalf1At1234", Mod, kModDelay + 1234, kModLine, 1.09960938, kModWet},
        TapCase{"ModHalf2At2267", Mod, kModDelay + 2267, kModLine, 1.0, kModWet}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

// ---- No DC on the output ----------------------------------------------------
//
// The 16-bit delay words drop their lower bits on every store, a bias the
// reverb's loops would turn into a steady offset; ECHO also adds a small
// constant to its echo input. The wet signal passes a DC blocker, so the
// output returns to zero. The chip's own idle noise (ECHO's truncation limit
// cycles, around -80 dBFS RMS) is no DC and is not measured here.

constexpr int kSecond = 48000;
constexpr double kDcFloorDb = -80.0;

struct Extremes {
    float reverb;
    float tweak;
};
struct DcCase {
    int mode;
    Extremes knobs;
};
void PrintTo(const DcCase& c, std::ostream* os) {
    *os << modeName(c.mode) << " REVERB " << c.knobs.reverb << " TWEAK " << c.knobs.tweak;
}

class OutputDc : public ::testing::TestWithParam<DcCase> {
protected:
    // DELAY at its top: ECHO's repeats and the pre-delays at their longest.
    Knobs knobs() const { return {GetParam().knobs.reverb, kTop, kTop, GetParam().knobs.tweak}; }
};

// The mean of the output over the 10th second of silence after an impulse
// (0.9 on both inputs) and after a one-second loud burst.
TEST_P(OutputDc, ReturnsToZeroAfterAnImpulseAndAfterALoudBurst) {
    const int mode = GetParam().mode;
    {
        Pedal p(mode, knobs());
        p.runSilence(kSecond);
        p.run(0.9f);
        const std::vector<float> out = p.runSilence(10 * kSecond);
        EXPECT_LT(dbfs(std::fabs(mean(out, 9 * kSecond))), kDcFloorDb) << "after an impulse";
    }
    {
        Pedal p(mode, knobs());
        p.runSilence(kSecond);
        p.runSignal(noise(0.9, kSecond));
        const std::vector<float> out = p.runSilence(10 * kSecond);
        EXPECT_LT(dbfs(std::fabs(mean(out, 9 * kSecond))), kDcFloorDb) << "after a burst";
    }
}

std::vector<DcCase> dcCases() {
    std::vector<DcCase> cases;
    for (int mode : {Shimmer, Echo, Mod})
        for (float reverb : {0.0f, kTop})
            for (float tweak : {0.0f, kTop}) cases.push_back({mode, {reverb, tweak}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Extremes, OutputDc, ::testing::ValuesIn(dcCases()),
                         [](const ::testing::TestParamInfo<DcCase>& info) {
                             const DcCase& c = info.param;
                             return std::string(modeName(c.mode)) + (c.knobs.reverb > 0 ? "ReverbTop" : "ReverbZero") +
                                    (c.knobs.tweak > 0 ? "TweakTop" : "TweakZero");
                         });

// ECHO adds 7.6e-5 of full scale to its echo input in every sample; fed
// nothing but silence, its output still carries no DC, in any second.
TEST(EchoDc, SilenceInGivesNoDcOut) {
    for (float tweak : {0.0f, 0.5f, kTop}) {
        Pedal p(Echo, {kTop, kTop, kTop, tweak});
        const std::vector<float> out = p.runSilence(10 * kSecond);
        for (int second = 0; second < 10; ++second)
            EXPECT_LT(dbfs(std::fabs(mean(out, size_t(second) * kSecond, size_t(second + 1) * kSecond))), kDcFloorDb)
                << "TWEAK " << tweak << ", second " << second + 1;
    }
}

// The DC blocker is a one-pole high-pass at 3.7 Hz: at 40 Hz it takes 0.04 dB.
// A twin whose blocker state (memory register 113) is held at 0 in every
// sample passes the wet signal untouched; the two outputs' 40 Hz levels
// differ by less than 0.5 dB.
constexpr int kWetDcRegister = 113;

class LowEnd : public ::testing::TestWithParam<int> {};

TEST_P(LowEnd, FortyHertzKeepsItsLevel) {
    const int mode = GetParam();
    const Knobs knobs = mode == Echo ? Knobs{kTop, kTop, kTop, kJustAboveMiddle} : Knobs{kTop, 0.0f, kTop, 0.5f};
    const std::vector<float> tone = sine(40.0, 0.5, 3 * kSecond);
    double level[2];
    for (const bool blocked : {true, false}) {
        Pedal p(mode, knobs);
        p.runSilence(kSecond);
        std::vector<float> out(tone.size());
        for (size_t i = 0; i < tone.size(); ++i) {
            if (!blocked) p.core->mreg[kWetDcRegister] = 0;
            out[i] = p.run(tone[i]);
        }
        level[blocked] = goertzel(out, 40.0, kSecond);
    }
    EXPECT_GT(level[false], 1e-3) << "a wet signal at 40 Hz";
    EXPECT_LT(std::fabs(dbfs(level[true] / level[false])), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Modes, LowEnd, ::testing::Values(0, 1, 2), modeTestName);

} // namespace
} // namespace fxcore::firmware_test
