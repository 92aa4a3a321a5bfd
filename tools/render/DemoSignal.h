#pragma once

// The built-in demo: a short plucked-guitar phrase, made with the
// Karplus-Strong string model, stereo.

#include <vector>

namespace fxrender {

inline constexpr double kDemoSampleRate = 48000.0;

// Interleaved stereo frames (left, right) of the phrase at `rate`.
std::vector<float> pluckedPhrase(double rate);

} // namespace fxrender
