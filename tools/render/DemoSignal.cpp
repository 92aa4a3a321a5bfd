// Karplus-Strong: a delay line one period long, filled with a burst of noise
// and played back through a two-point average with a loss factor, rings like
// a plucked string whose upper harmonics die away first.

#include "DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fxrender {

namespace {

struct Note {
    double start;     // seconds
    double frequency; // Hz
    double pan;       // -1 left .. 1 right
    double level;
};

// An E minor phrase over two bars, picked across the strings, ending on a
// low E left to ring.
constexpr Note kPhrase[] = {
    {0.00, 82.41, -0.3, 1.0},  {0.30, 123.47, -0.1, 0.8}, {0.60, 164.81, 0.1, 0.8},  {0.90, 196.00, 0.3, 0.7},
    {1.20, 246.94, 0.4, 0.7},  {1.50, 196.00, 0.3, 0.6},  {1.80, 164.81, 0.1, 0.7},  {2.10, 146.83, 0.0, 0.7},
    {2.40, 110.00, -0.2, 0.8}, {2.70, 146.83, 0.0, 0.7},  {3.00, 196.00, 0.3, 0.7},  {3.30, 246.94, 0.4, 0.8},
    {3.60, 329.63, 0.5, 0.7},  {4.20, 82.41, -0.3, 1.0},  {4.20, 123.47, -0.1, 0.6}, {4.20, 164.81, 0.1, 0.6},
};
constexpr double kRingSeconds = 2.2; // each string rings this long at most
constexpr double kLength = 6.5;      // the last chord rings out within this
constexpr double kPeak = 0.5;        // the phrase peaks at -6 dBFS

// A small deterministic noise source, so that every demo is the same.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

} // namespace

std::vector<float> pluckedPhrase(double rate) {
    const size_t frames = size_t(kLength * rate);
    std::vector<float> out(frames * 2, 0.0f);
    Noise noise;
    std::vector<float> line;
    for (const Note& note : kPhrase) {
        const size_t period = std::max<size_t>(2, size_t(std::lround(rate / note.frequency)));
        line.resize(period);
        // A softened burst: the pick's noise, low-passed once.
        float previous = 0.0f;
        for (float& s : line) {
            const float n = noise.next();
            s = 0.5f * (n + previous);
            previous = n;
        }
        const size_t first = size_t(note.start * rate);
        const size_t ring = std::min(frames - first, size_t(kRingSeconds * rate));
        const float left = float(note.level * std::sqrt(0.5 * (1.0 - note.pan)));
        const float right = float(note.level * std::sqrt(0.5 * (1.0 + note.pan)));
        const size_t fade = size_t(0.05 * rate); // the string is damped at the end
        size_t pos = 0;
        for (size_t i = 0; i < ring; ++i) {
            const size_t next = pos + 1 == period ? 0 : pos + 1;
            const float s = line[pos];
            line[pos] = 0.4985f * (s + line[next]);
            pos = next;
            const float damp = i + fade > ring ? float(ring - i) / float(fade) : 1.0f;
            out[2 * (first + i)] += s * left * damp;
            out[2 * (first + i) + 1] += s * right * damp;
        }
    }
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f)
        for (float& s : out) s *= float(kPeak) / peak;
    return out;
}

} // namespace fxrender
