/*
 * Keeps a frame counter per switch for panel presses and another for MIDI pulses. Any thread sets
 * bits of an atomic trigger mask, and armPanelPresses turns the pending bits into panel counters
 * at a block's start. The per-frame calls then count both kinds down and report one bit per switch
 * index.
 */
#include "SwitchPulses.h"

#include <algorithm>

namespace fxcoreplug {

namespace {

// The unsigned cast turns a negative index into a large value, so one comparison rejects indices
// below 0 and at or above kSwitchCount.
bool valid(int index) { return unsigned(index) < unsigned(kSwitchCount); }

// Branch-free: the audio loop asks this at every frame while anything runs.
bool anyPositive(const int32_t (&left)[kSwitchCount]) {
    int32_t running = 0;
    for (int32_t n : left) running |= n > 0 ? 1 : 0;
    return running != 0;
}

} // namespace

void SwitchPulses::trigger(int index) {
    if (valid(index)) triggers_.fetch_or(1u << index);
}

void SwitchPulses::armPanelPresses(int32_t frames) {
    // Taking and clearing the mask in one atomic step means a trigger that comes later waits for
    // the next block instead of being lost.
    const uint32_t presses = triggers_.exchange(0);
    if (presses == 0) return;
    for (int k = 0; k < kSwitchCount; ++k)
        if (presses & (1u << k)) panelLeft_[k] = frames;
}

void SwitchPulses::cancelPanelPresses() { std::fill(std::begin(panelLeft_), std::end(panelLeft_), 0); }

bool SwitchPulses::startMidiPulse(int index, int32_t frames) {
    if (!valid(index)) return false;
    const bool running = midiLeft_[index] > 0;
    midiLeft_[index] = frames;
    return running;
}

uint32_t SwitchPulses::endMidiPulses() {
    uint32_t ended = 0;
    for (int k = 0; k < kSwitchCount; ++k)
        if (midiLeft_[k] > 0 && --midiLeft_[k] == 0) ended |= 1u << k;
    return ended;
}

uint32_t SwitchPulses::holdPanelPresses() {
    uint32_t held = 0;
    for (int k = 0; k < kSwitchCount; ++k) {
        // The bit is set before the count goes down, so a press armed with 2 frames holds the pin
        // for exactly two calls.
        if (panelLeft_[k] > 0) {
            held |= 1u << k;
            --panelLeft_[k];
        }
    }
    return held;
}

bool SwitchPulses::midiRunning() const { return anyPositive(midiLeft_); }

bool SwitchPulses::panelRunning() const { return anyPositive(panelLeft_); }

int32_t SwitchPulses::panelPressLeft(int index) const { return valid(index) ? panelLeft_[index] : 0; }

int32_t SwitchPulses::midiPulseLeft(int index) const { return valid(index) ? midiLeft_[index] : 0; }

} // namespace fxcoreplug
