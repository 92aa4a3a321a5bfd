#pragma once

// The momentary switch presses that hold a switch's pin for a while, whatever
// its parameter says: panel presses asked for by the editor (the trigger
// mask) and MIDI pulses. Switches are counted by index: 0..4 "SW0".."SW4",
// 5 "TAP" (ParamIds.h).
//
// Threads: `trigger` comes on any thread (the editor's, the main thread) and
// sets a bit of an atomic mask. Everything else belongs to the audio thread,
// or to the main thread while the audio thread is stopped (activation).

#include "ParamIds.h"

#include <atomic>
#include <cstdint>

namespace fxcoreplug {

class SwitchPulses {
public:
    // A panel press of switch `index`, armed by the next block; an index
    // outside 0..5 does nothing.
    void trigger(int index);
    // The presses asked for and not yet armed, bit i for switch index i.
    uint32_t pendingTriggers() const { return triggers_.load(std::memory_order_relaxed); }

    // Start of a block: every press asked for since the last block holds
    // its pin for the next `frames` frames.
    void armPanelPresses(int32_t frames);
    // Ends every running panel press at once.
    void cancelPanelPresses();

    // Starts (or restarts) a MIDI pulse of `frames` frames; true when one of
    // that switch was running. An index outside 0..5 does nothing.
    bool startMidiPulse(int index, int32_t frames);

    // One frame: counts the MIDI pulses down and gives the switches whose
    // pulse ends at this frame (bit per index).
    uint32_t endMidiPulses();
    // One frame: the switches whose panel press holds the pin at this frame
    // (bit per index), each press counted down.
    uint32_t holdPanelPresses();

    // Whether any press or pulse runs.
    bool anyRunning() const { return midiRunning() || panelRunning(); }
    bool midiRunning() const;
    bool panelRunning() const;

    // Frames left, for the switch `index`; 0 for an index outside 0..5.
    int32_t panelPressLeft(int index) const;
    int32_t midiPulseLeft(int index) const;

private:
    std::atomic<uint32_t> triggers_{0};
    int32_t panelLeft_[kSwitchCount] = {};
    int32_t midiLeft_[kSwitchCount] = {};
};

} // namespace fxcoreplug
