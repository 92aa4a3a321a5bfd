// The switch presses and pulses on their own: panel presses asked for and
// armed at a block's start, MIDI pulses that end and restart, frame by frame.
#include "SwitchPulses.h"

#include <gtest/gtest.h>

namespace {

using fxcoreplug::SwitchPulses;

TEST(SwitchPulses, APanelPressHoldsItsPinForItsFramesFromTheNextBlock) {
    SwitchPulses s;
    s.trigger(1);
    s.trigger(5);
    s.trigger(1); // twice before a block: one press
    EXPECT_EQ(s.pendingTriggers(), 0b100010u);
    EXPECT_FALSE(s.anyRunning()); // not before the block arms it

    s.armPanelPresses(3);
    EXPECT_EQ(s.pendingTriggers(), 0u);
    EXPECT_TRUE(s.panelRunning());
    EXPECT_FALSE(s.midiRunning());
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(s.holdPanelPresses(), 0b100010u) << frame;
    EXPECT_EQ(s.holdPanelPresses(), 0u);
    EXPECT_FALSE(s.anyRunning());

    // A press asked for while one runs starts again at the next block.
    s.trigger(1);
    s.armPanelPresses(5);
    s.holdPanelPresses();
    s.trigger(1);
    s.armPanelPresses(5);
    EXPECT_EQ(s.panelPressLeft(1), 5);
}

TEST(SwitchPulses, CancellingEndsPanelPressesOnly) {
    SwitchPulses s;
    s.trigger(0);
    s.armPanelPresses(10);
    s.startMidiPulse(2, 10);
    s.cancelPanelPresses();
    EXPECT_EQ(s.panelPressLeft(0), 0);
    EXPECT_EQ(s.midiPulseLeft(2), 10);
    EXPECT_FALSE(s.panelRunning());
    EXPECT_TRUE(s.midiRunning());
}

TEST(SwitchPulses, AMidiPulseEndsAtItsLastFrameAndMayRestart) {
    SwitchPulses s;
    EXPECT_FALSE(s.startMidiPulse(3, 2)); // none was running
    EXPECT_EQ(s.endMidiPulses(), 0u);     // one frame left
    EXPECT_EQ(s.endMidiPulses(), 1u << 3);
    EXPECT_EQ(s.endMidiPulses(), 0u);
    EXPECT_FALSE(s.midiRunning());

    s.startMidiPulse(0, 4);
    s.endMidiPulses();
    EXPECT_TRUE(s.startMidiPulse(0, 4)); // restarted while running
    EXPECT_EQ(s.midiPulseLeft(0), 4);
}

TEST(SwitchPulses, IndicesOutsideTheSwitchesDoNothing) {
    SwitchPulses s;
    for (int index : {-1, 6, 32, 1000}) {
        s.trigger(index);
        EXPECT_FALSE(s.startMidiPulse(index, 5)) << index;
        EXPECT_EQ(s.panelPressLeft(index), 0);
        EXPECT_EQ(s.midiPulseLeft(index), 0);
    }
    EXPECT_EQ(s.pendingTriggers(), 0u);
    EXPECT_FALSE(s.anyRunning());
}

} // namespace
