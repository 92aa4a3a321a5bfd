#pragma once

// The outputs of an LFO at a phase: sine and cosine at full scale 2^31 - 1,
// rounded half up, as sat32d(jsRound(std::sin(phase) * (2^31 - 1))) and the
// same with std::cos, to the last bit.

#include <cstdint>

namespace fxcore {

// The range of an LFO's phase: 0 up to 2 pi.
inline constexpr double kLfoPhaseRange = 6.283185307179586;

// The exact definition, from the C library's sine and cosine.
int32_t lfoOutputOf(double sineOrCosine);

// Both outputs at once, equal to lfoOutputOf(std::sin(phase)) and
// lfoOutputOf(std::cos(phase)) for every phase, and several times faster for
// the phases an LFO runs through (0..2 pi).
void lfoOutputs(double phase, int32_t& sine, int32_t& cosine);

} // namespace fxcore
