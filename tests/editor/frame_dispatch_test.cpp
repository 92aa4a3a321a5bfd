// Clicks reach the views through a VSTGUI frame's event dispatch, the way
// the editor delivers them. No platform window is needed for that; but a
// frame that was never opened leaves its views unattached (getFrame() is
// null), which CKnobBase's mouse handling does not survive, so knobs are not
// clicked here.
#include <gtest/gtest.h>

#include "FootswitchView.h"
#include "TestSupport.h"
#include "ToggleView.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// Each test gets a fresh 200 x 200 frame. Views added through add() are handed to the frame, so
// the test does not forget them itself.
class FrameDispatch : public testing::Test {
protected:
    void SetUp() override { frame = new CFrame(CRect(0, 0, 200, 200), nullptr); }
    void TearDown() override { frame->forget(); }

    template <typename View>
    View* add(View* view) {
        frame->addView(view);
        return view;
    }

    // Sends the event through the frame, which routes it to the view under the point.
    void press(CPoint where, MouseButton button = MouseButton::Left, Modifiers modifiers = {}) {
        MouseDownEvent down(where, button);
        down.modifiers = modifiers;
        frame->dispatchEvent(down);
    }
    void release(CPoint where, MouseButton button = MouseButton::Left) {
        MouseUpEvent up(where, button);
        frame->dispatchEvent(up);
    }

    CFrame* frame = nullptr;
    RecordingListener listener;
};

// A click at y = 105 falls in the first band (position 0) and one at y = 150 in the third. The
// begin call carries the value held before the click.
TEST_F(FrameDispatch, ToggleClicksSelectTheirBand) {
    // Three 20-point bands from y = 100.
    auto* toggle = add(new ToggleView(CRect(50, 100, 70, 160), &listener, 402, nullptr, nullptr, nullptr, 3));
    press(CPoint(60, 105));
    release(CPoint(60, 105));
    EXPECT_EQ(toggle->position(), 0);
    EXPECT_EQ(listener.calls, (std::vector{begin(402, 1.f), value(402, 0.f), end(402, 0.f)}));

    listener.calls.clear();
    press(CPoint(60, 150), MouseButton::Left, Modifiers(ModifierKey::Shift));
    release(CPoint(60, 150));
    EXPECT_EQ(toggle->position(), 2);
    EXPECT_EQ(listener.calls.size(), 3u);

    listener.calls.clear();
    // A right click, here on the middle band, is ignored and leaves the position unchanged.
    press(CPoint(60, 125), MouseButton::Right);
    release(CPoint(60, 125), MouseButton::Right);
    EXPECT_EQ(toggle->position(), 2);
    EXPECT_TRUE(listener.calls.empty());

    // A click on the band already shown produces no listener calls.
    press(CPoint(60, 155));
    release(CPoint(60, 155));
    EXPECT_TRUE(listener.calls.empty()) << "a click on the shown position";
}

TEST_F(FrameDispatch, MomentaryFootswitchIsHeldUntilTheButtonComesUp) {
    auto* footswitch = add(new FootswitchView(CRect(10, 10, 90, 90), &listener, 204, nullptr, true));
    press(CPoint(50, 50));
    EXPECT_EQ(footswitch->getValue(), 1.f);
    EXPECT_EQ(listener.calls, (std::vector{begin(204, 0.f), value(204, 1.f)}));
    listener.calls.clear();
    // The frame still delivers the release to the footswitch, so the momentary press ends at 0
    // even though the pointer left the view.
    release(CPoint(150, 150)); // released away from the footswitch
    EXPECT_EQ(footswitch->getValue(), 0.f);
    EXPECT_EQ(listener.calls, (std::vector{value(204, 0.f), end(204, 0.f)}));
}

TEST_F(FrameDispatch, LatchingFootswitchTogglesOnPress) {
    auto* footswitch = add(new FootswitchView(CRect(10, 10, 90, 90), &listener, 301, nullptr, false));
    press(CPoint(50, 50));
    release(CPoint(50, 50));
    EXPECT_EQ(footswitch->getValue(), 1.f);
    press(CPoint(50, 50));
    release(CPoint(50, 50));
    EXPECT_EQ(footswitch->getValue(), 0.f);
    // Each press is a whole begin, value, end edit. The releases add nothing.
    EXPECT_EQ(listener.calls, (std::vector{begin(301, 0.f), value(301, 1.f), end(301, 1.f), begin(301, 1.f),
                                           value(301, 0.f), end(301, 0.f)}));
}

TEST(ViewEvents, TheViewsOwnEventEntryPointsReachTheirMouseHandling) {
    // VSTGUI 4.13 hands a view's mouse events to its onMouseDown and
    // onMouseUp, which these views override.
    RecordingListener listener;
    auto toggle = makeOwned<ToggleView>(CRect(0, 0, 20, 60), &listener, 402, nullptr, nullptr, nullptr, 3);
    MouseDownEvent rightClick(CPoint(10, 5), MouseButton::Right);
    toggle->onMouseDownEvent(rightClick);
    // Without a frame, the event entry point is called directly. A right click leaves the event
    // unconsumed.
    EXPECT_EQ(rightClick.consumed.data, EventConsumeState::NotHandled);
    EXPECT_TRUE(listener.calls.empty());
    MouseDownEvent leftClick(CPoint(10, 5), MouseButton::Left);
    toggle->onMouseDownEvent(leftClick);
    // Handled is tested as a bit, since other consume flags may be set alongside it.
    EXPECT_NE(leftClick.consumed.data & EventConsumeState::Handled, 0u);
    EXPECT_EQ(toggle->position(), 0);

    listener.calls.clear();
    auto footswitch = makeOwned<FootswitchView>(CRect(0, 0, 40, 40), &listener, 204, nullptr, true);
    MouseDownEvent press(CPoint(20, 20), MouseButton::Left);
    footswitch->onMouseDownEvent(press);
    EXPECT_NE(press.consumed.data & EventConsumeState::Handled, 0u);
    MouseUpEvent release(CPoint(20, 20), MouseButton::Left);
    footswitch->onMouseUpEvent(release);
    // The event entry points give the same four calls as calling onMouseDown and onMouseUp
    // directly.
    EXPECT_EQ(listener.calls, (std::vector{begin(204, 0.f), value(204, 1.f), value(204, 0.f), end(204, 0.f)}));
}

} // namespace
