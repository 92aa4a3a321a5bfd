#include "LfoOutputs.h"

#include "FXCoreCore.h"

#include <cmath>

namespace fxcore {

namespace {

constexpr double kFullScale = 2147483647.0;
constexpr double kPiOver2 = 1.5707963267948966;
constexpr double kTwoOverPi = 0.6366197723675814;

// Taylor coefficients of sine (r^3 .. r^15) and cosine (r^2 .. r^16). On
// |r| <= pi/4 the terms left out are below 5e-17.
constexpr double kSin[7] = {-1.0 / 6.0,        1.0 / 120.0,        -1.0 / 5040.0,         1.0 / 362880.0,
                            -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0};
constexpr double kCos[8] = {-1.0 / 2.0,       1.0 / 24.0,        -1.0 / 720.0,         1.0 / 40320.0,
                            -1.0 / 3628800.0, 1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0};

// The fast values differ from the library's by less than 1e-14, which is
// 2.2e-5 of an output step; every rounding on the way adds less than 1e-6 of
// a step. So where the scaled value lies further than kMargin from a rounding
// boundary, both round the same way; where it lies closer (one evaluation in
// about five hundred), the library decides.
constexpr double kMargin = 1e-3;

// The output rounded from a value near the library's, or none when the two
// might round apart.
bool fastOutput(double value, int32_t& out) {
    const double y = value * kFullScale + 0.5;
    const double whole = std::floor(y);
    const double fraction = y - whole;
    if (fraction < kMargin || fraction > 1.0 - kMargin) return false;
    out = int32_t(whole);
    return true;
}

} // namespace

int32_t lfoOutputOf(double sineOrCosine) { return FXCoreCore::sat32d(FXCoreCore::jsRound(sineOrCosine * kFullScale)); }

void lfoOutputs(double phase, int32_t& sine, int32_t& cosine) {
    if (!(phase >= 0.0 && phase <= kLfoPhaseRange)) { // NaN, or a phase set from outside
        sine = lfoOutputOf(std::sin(phase));
        cosine = lfoOutputOf(std::cos(phase));
        return;
    }
    // The quadrant k and the rest r = phase - k pi/2, |r| <= pi/4 (plus an
    // error below 1e-15).
    const int k = int(phase * kTwoOverPi + 0.5);
    const double r = phase - double(k) * kPiOver2;
    // Both series in powers of z = r^2, summed in pairs (Estrin's scheme), so
    // that their terms are computed side by side rather than one after another.
    const double z = r * r, z2 = z * z, z4 = z2 * z2;
    const double sPairs =
        (kSin[0] + kSin[1] * z) + z2 * (kSin[2] + kSin[3] * z) + z4 * ((kSin[4] + kSin[5] * z) + z2 * kSin[6]);
    const double s = r + r * z * sPairs;
    const double cPairs = (kCos[0] + kCos[1] * z) + z2 * (kCos[2] + kCos[3] * z) +
                          z4 * ((kCos[4] + kCos[5] * z) + z2 * (kCos[6] + kCos[7] * z));
    const double c = 1.0 + z * cPairs;
    double sinValue, cosValue;
    switch (k & 3) {
    case 0: sinValue = s, cosValue = c; break;
    case 1: sinValue = c, cosValue = -s; break;
    case 2: sinValue = -s, cosValue = -c; break;
    default: sinValue = -c, cosValue = s; break;
    }
    if (!fastOutput(sinValue, sine)) sine = lfoOutputOf(std::sin(phase));
    if (!fastOutput(cosValue, cosine)) cosine = lfoOutputOf(std::cos(phase));
}

} // namespace fxcore
