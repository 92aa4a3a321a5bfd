#pragma once

// Peak and RMS level of everything written, in dBFS (full scale = 1.0).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fxrender {

struct Levels {
    double peak = 0.0;
    double sumOfSquares = 0.0;
    uint64_t samples = 0;

    void add(const float* samplesIn, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const double s = samplesIn[i];
            peak = std::max(peak, std::fabs(s));
            sumOfSquares += s * s;
        }
        samples += n;
    }
    double rms() const { return samples ? std::sqrt(sumOfSquares / double(samples)) : 0.0; }

    // "-3.1 dBFS", or "-inf dBFS" for silence.
    static std::string dbfs(double level) {
        if (!(level > 0.0)) return "-inf dBFS";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
        return text;
    }
};

} // namespace fxrender
