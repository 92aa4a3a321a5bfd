// The chip's digital inputs: debounced switches with edge pulses, the tap
// tempo input, and the overflow flags of inputs and outputs.

#include "FXCoreCore.h"
#include "FXCoreSfrMap.h"

#include <algorithm>
#include <iterator>

namespace fxcore {

namespace {

constexpr int kSwitchPins = 6; // pins 0..5; pin 5 has no edge bits
constexpr int kTapPin = 6;

// Tap status bits of FLAGS.
constexpr int32_t kTapReleased = 0x01;
constexpr int32_t kTapPressEdge = 0x02;
constexpr int32_t kTapReleaseEdge = 0x04;
constexpr int32_t kTapPeriodReady = 0x08 | 0x20;
constexpr int32_t kTapLongHeld = 0x10;

// Counters that grow while a tap is held or armed stop at the largest value
// instead of wrapping into negative counts.
void incrementSaturating(int32_t& counter) {
    if (counter < FXCoreCore::kIntMax) ++counter;
}

} // namespace

void FXCoreCore::setPin(int pin, bool pressed) {
    if (unsigned(pin) > unsigned(kTapPin)) return;
    if (pressed)
        pins &= ~(1u << pin);
    else
        pins |= 1u << pin;
}

void FXCoreCore::updateSwitches() {
    uint32_t edges = 0;
    if (((pins ^ switchLevels) & 0x3Fu) == 0) {
        // Every pin at its debounced level (nearly every sample): no count
        // runs and no edge comes.
        std::fill(std::begin(switchDebounceCount), std::end(switchDebounceCount), 0);
    } else {
        updateSwitchDebounce(edges);
    }
    sfr[SFR_SWITCHES] = int32_t((switchLevels & 0x1Fu) | ((switchLevels & 0x20u) << 10) | edges);
    sfr[SFR_PINS] = int32_t(pins & 0xFFFFu);
    switchEdges = edges;
}

void FXCoreCore::updateSwitchDebounce(uint32_t& edges) {
    for (int p = 0; p < kSwitchPins; ++p) {
        const uint32_t raw = (pins >> p) & 1u;
        const uint32_t level = (switchLevels >> p) & 1u;
        if (raw == level) {
            switchDebounceCount[p] = 0;
            continue;
        }
        if (++switchDebounceCount[p] >= presets.switchDebounce) {
            switchDebounceCount[p] = 0;
            switchLevels = (switchLevels & ~(1u << p)) | (raw << p);
            if (p <= 4) edges |= 1u << (raw == 0 ? kSwitchPressedEdgeShift + p : kSwitchReleasedEdgeShift + p);
        }
    }
}

void FXCoreCore::updateTapTempo() {
    const int32_t raw = int32_t((pins >> kTapPin) & 1u);
    bool pressEdge = false, releaseEdge = false;
    if (raw == tapLevel) {
        tapDebounceCount = 0;
    } else if (++tapDebounceCount >= presets.tapDebounce) {
        tapDebounceCount = 0;
        tapLevel = raw;
        pressEdge = raw == 0;
        releaseEdge = raw == 1;
    }

    int32_t f = 0;
    bool held = false;
    if (pressEdge) {
        tapTimer = 0;
        if (tapArmed != 0) {
            sfr[SFR_TAP_PERIOD] = tapInterval;
            tapArmed = 0;
            tapInterval = 0;
            f = kTapPressEdge | kTapPeriodReady;
        } else {
            tapArmed = 1;
            tapInterval = 0;
            f = kTapPressEdge;
        }
        held = true;
    } else if (releaseEdge) {
        // A long first press does not count as a tap.
        if (tapTimer >= presets.tapLongPress && tapArmed == 1) {
            tapArmed = 0;
            tapInterval = 0;
        }
        tapTimer = 0;
        f = kTapReleased | kTapReleaseEdge;
    } else if (tapLevel == 1) {
        f = kTapReleased;
    } else {
        held = true;
    }

    if (held) {
        incrementSaturating(tapTimer);
        if (tapTimer >= presets.tapLongPress) f |= kTapLongHeld;
    }
    if (tapArmed == 1) {
        incrementSaturating(tapInterval);
        const uint32_t maxInterval = uint32_t(sfr[SFR_TAP_MAX]);
        if (maxInterval != 0 && uint32_t(tapInterval) > maxInterval) {
            tapArmed = 0;
            tapInterval = 0;
        }
    }
    tapFlags = f;
}

void FXCoreCore::updateOverflow() {
    // The magnitudes are whole numbers, so |v| >= kOverflowThreshold holds
    // exactly when |v| reaches the next whole number above it.
    constexpr int64_t kOverflowMagnitude = int64_t(kOverflowThreshold) + 1;
    static_assert(double(kOverflowMagnitude - 1) < kOverflowThreshold &&
                  double(kOverflowMagnitude) > kOverflowThreshold);
    const auto over = [](int32_t v) { return uint32_t(v >= kOverflowMagnitude || v <= -kOverflowMagnitude); };
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= (over(lastIn[k]) << (8 + k)) | (over(out[k]) << (12 + k));
    overflowFlags = bits;
}

} // namespace fxcore
