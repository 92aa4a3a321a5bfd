#pragma once

// Helpers of the firmware tests: the pedal (one emulated chip running one of
// the embedded programs, with its pots, footswitch and outputs) and a little
// signal analysis (RMS, Goertzel, zero crossings, impulse detection).

#include "EmbeddedPrograms.h"
#include "FXCoreCore.h"
#include "FXCoreEffects.h"
#include "FXCoreProgram.h"
#include "NativePrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fxcore::firmware_test {

inline constexpr double kSampleRate = 48000.0;
inline constexpr double kPi = 3.14159265358979323846;

enum Mode { Shimmer = 0, Echo = 1, Mod = 2 };
inline const char* modeName(int mode) {
    static const char* const kNames[3] = {"Shimmer", "Echo", "Mod"};
    return kNames[mode];
}
// The name of a test instantiated for each mode.
inline std::string modeTestName(const ::testing::TestParamInfo<int>& info) { return modeName(info.param); }

// Pots of the pedal (positions 0..1); POT4 and POT5 are not read.
struct Knobs {
    float reverb = 0.5f; // POT0
    float delay = 0.5f;  // POT1
    float mix = 0.5f;    // POT2
    float tweak = 0.5f;  // POT3
};

inline constexpr float kTop = 1.0f; // the knob's highest position, 4095/4096
// One 12-bit step either side of the middle, where TWEAK's two halves begin:
// just above it SHIMMER shifts up and ECHO's repeats are bright, each with
// almost no effect; just below it SHIMMER shifts down.
inline constexpr float kJustAboveMiddle = 2049.0f / 4096.0f;
inline constexpr float kJustBelowMiddle = 2047.0f / 4096.0f;

// The program of an embedded record, loaded as the plug-in loads it.
inline FXCoreProgram loadEmbedded(int mode) {
    FXCoreProgram program;
    const FXCoreProgram::Result r = program.loadFromText(fxcoreplug::kEmbeddedPrograms[mode].hexText);
    EXPECT_TRUE(r.ok) << r.error;
    return program;
}

// The path the programs run on: the native code generated for them, as in
// the plug-in, or the interpreter (the suite is built once for each).
#ifdef FXCORE_FIRMWARE_INTERPRETED
inline constexpr bool kNative = false;
#else
inline constexpr bool kNative = true;
#endif

// One pedal: a core running one embedded program.
class Pedal {
public:
    explicit Pedal(int mode, const Knobs& knobs = {}) : core(std::make_unique<FXCoreCore>()) {
        if (kNative) core->setNativePrograms(fxcoreplug::kNativePrograms, fxcoreplug::kNativeProgramCount);
        EXPECT_TRUE(loadEmbedded(mode).applyTo(*core));
        EXPECT_EQ(core->runsNative(), kNative);
        setKnobs(knobs);
    }

    void setKnobs(const Knobs& k) {
        const float pots[6] = {k.reverb, k.delay, k.mix, k.tweak, 0.0f, 0.0f};
        core->setPots(pots);
    }

    // The footswitch (SW4) pin, active low.
    void setFootswitch(bool pressed) { core->pins = pressed ? (core->pins & ~0x10u) : (core->pins | 0x10u); }

    // One sample; returns output 0.
    float run(float left, float right) {
        const float in[4] = {left, right, 0.0f, 0.0f};
        core->run(in);
        return core->getOutput(0);
    }
    float run(float mono) { return run(mono, mono); }

    // n samples of silence; the outputs 0.
    std::vector<float> runSilence(int n) {
        std::vector<float> out(static_cast<size_t>(n));
        for (auto& o : out) o = run(0.0f);
        return out;
    }
    std::vector<float> runSignal(const std::vector<float>& in) {
        std::vector<float> out(in.size());
        for (size_t i = 0; i < in.size(); ++i) out[i] = run(in[i]);
        return out;
    }

    bool engaged() const { return (core->mreg[126] & 1) != 0; }

    // The delay word at a pointer-relative offset as a fraction: after a
    // sample, the word the program stored at that offset in it.
    double delayWord(int offset) const { return effects::delayOf(*core).read(offset) / 2147483648.0; }

    // A memory register as a fraction.
    double mreg(int index) const { return core->mreg[index] / 2147483648.0; }

    std::unique_ptr<FXCoreCore> core;
};

// ---- Signals ----------------------------------------------------------------

inline std::vector<float> sine(double freq, double amplitude, int n, double phase = 0.0) {
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[size_t(i)] = float(amplitude * std::sin(2 * kPi * freq * i / kSampleRate + phase));
    return s;
}

// Uniform white noise in -amplitude..amplitude from a fixed seed.
inline std::vector<float> noise(double amplitude, int n, uint32_t seed = 12345u) {
    std::vector<float> s(static_cast<size_t>(n));
    uint32_t x = seed;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = float(amplitude * (double(x >> 8) / double(1u << 23) - 1.0));
    }
    return s;
}

// ---- Analysis ---------------------------------------------------------------

inline double rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

inline double dbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-30)); }

inline double peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, double(std::fabs(s[i])));
    return p;
}

inline double mean(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += s[i];
    return to > from ? sum / double(to - from) : 0.0;
}

// Amplitude of the component at `freq` in s[from, to) (Goertzel, Hann
// window): a sine of amplitude A gives about A.
inline double goertzel(const std::vector<float>& s, double freq, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    const size_t n = to - from;
    const double w = 2 * kPi * freq / kSampleRate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double win = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n));
        windowSum += win;
        const double s0 = win * s[from + i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

// The strongest frequency among `candidates`, and its amplitude.
struct Strongest {
    double freq = 0;
    double amplitude = 0;
};
inline Strongest strongest(const std::vector<float>& s, const std::vector<double>& candidates, size_t from = 0,
                           size_t to = SIZE_MAX) {
    Strongest best;
    for (double f : candidates) {
        const double a = goertzel(s, f, from, to);
        if (a > best.amplitude) best = {f, a};
    }
    return best;
}

// Frequency from the rising zero crossings in s[from, to) of a signal with
// its mean removed: crossings counted between the first and the last.
inline double zeroCrossingFrequency(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX,
                                    double sampleRate = kSampleRate) {
    to = std::min(to, s.size());
    const double m = mean(s, from, to);
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) {
        const double a = s[i - 1] - m, b = s[i] - m;
        if (a < 0 && b >= 0) {
            const double at = double(i - 1) + a / (a - b); // linear interpolation
            if (first < 0) first = at;
            last = at;
            ++count;
        }
    }
    return count > 1 ? (count - 1) * sampleRate / (last - first) : 0.0;
}

// Index of the largest magnitude in s[from, to).
inline size_t peakIndex(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    size_t best = from;
    for (size_t i = from; i < to; ++i)
        if (std::fabs(s[i]) > std::fabs(s[best])) best = i;
    return best;
}

// First index in s[from, to) whose magnitude reaches `threshold`, or SIZE_MAX.
inline size_t firstAbove(const std::vector<float>& s, double threshold, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i)
        if (std::fabs(s[i]) >= threshold) return i;
    return SIZE_MAX;
}

// RMS of s[from, to) about its mean.
inline double acRms(const std::vector<float>& s, size_t from, size_t to) {
    const double m = mean(s, from, to);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += (s[i] - m) * (s[i] - m);
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Decay rate of a tail in dB per second: the slope of a least-squares line
// through the levels of consecutive windows of s[from, to). Each window's
// mean is left out: the 16-bit delay words leave a small steady offset under
// a reverb's tail.
inline double decayDbPerSecond(const std::vector<float>& s, size_t from, size_t to, size_t window = 2400) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (size_t at = from; at + window <= to; at += window, ++n) {
        const double x = double(at) / kSampleRate, y = dbfs(acRms(s, at, at + window));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The time for a tail to fall by 60 dB at the given rate.
inline double rt60(double dbPerSecond) { return -60.0 / dbPerSecond; }

// The value a pot takes for a position 0..1: its 12-bit step as a fraction.
inline double potValue(float position) { return std::min(4095, int(std::floor(double(position) * 4096.0))) / 4096.0; }

} // namespace fxcore::firmware_test
