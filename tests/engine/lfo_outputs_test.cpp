// The fast sine and cosine of the LFOs against their definition: the C
// library's sine and cosine scaled to 2^31 - 1 and rounded half up. The
// outputs must agree to the last bit for every phase.

#include "LfoOutputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace fxcore {
namespace {

void expectExact(double phase) {
    int32_t s = 0, c = 0;
    lfoOutputs(phase, s, c);
    ASSERT_EQ(s, lfoOutputOf(std::sin(phase))) << "sine at " << phase;
    ASSERT_EQ(c, lfoOutputOf(std::cos(phase))) << "cosine at " << phase;
}

TEST(LfoOutputs, AgreeWithTheLibraryAtRandomPhases) {
    std::mt19937_64 rng(20261212);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    for (int i = 0; i < 3000000; ++i) expectExact(phase(rng));
}

// The phases the pedal's LFOs run through: each rate's sequence of sums, as
// the engine forms them, over several of their periods.
TEST(LfoOutputs, AgreeAlongTheFirmwaresLfoSequences) {
    constexpr double kTwoPi = 6.283185307179586;
    for (const int32_t rate : {889192, 754975, 838861, 245760, 1458176, 1, -3000000}) {
        double p = 0.0;
        const double step = double(rate) / 2147483647.0;
        for (int n = 0; n < 400000; ++n) {
            p += step;
            if (p >= kTwoPi)
                p -= kTwoPi;
            else if (p < 0.0)
                p += kTwoPi;
            expectExact(p);
        }
    }
}

// The quadrant boundaries and the ends of the range, a few steps of the
// double either side, and phases outside the range or not numbers at all.
TEST(LfoOutputs, AgreeAtTheEdges) {
    const double pi = std::numbers::pi;
    for (const double base : {0.0, pi / 4, pi / 2, 3 * pi / 4, pi, 5 * pi / 4, 3 * pi / 2, 7 * pi / 4, 2 * pi}) {
        double p = base;
        for (int i = 0; i < 64; ++i) p = std::nextafter(p, -1.0);
        for (int i = 0; i < 128; ++i) {
            expectExact(p);
            p = std::nextafter(p, 10.0);
        }
    }
    for (const double outside : {-1e-300, -1.0, 6.2831853071795871, 7.0, 1e10, -1e10,
                                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        expectExact(outside);
}

} // namespace
} // namespace fxcore
