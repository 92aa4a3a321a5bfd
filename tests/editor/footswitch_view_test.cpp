// The footswitch: momentary and latching presses, and its picture.
#include <gtest/gtest.h>

#include "FootswitchView.h"
#include "TestSupport.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// Opaque, so drawing it over a transparent context gives exactly this colour with no blending.
const CColor kPicture{120, 130, 140, 255};

// Every test uses tag 204 and a 40 x 40 view at the origin.
SharedPointer<FootswitchView> makeFootswitch(bool momentary, IControlListener* listener, CBitmap* picture = nullptr) {
    return makeOwned<FootswitchView>(CRect(0, 0, 40, 40), listener, 204, picture, momentary);
}

// The begin call carries the value held before the press (0). The edit stays open until the
// release.
TEST(FootswitchView, MomentaryIsOnFromPressToRelease) {
    RecordingListener listener;
    auto footswitch = makeFootswitch(true, &listener);
    CPoint where(20, 20);
    EXPECT_EQ(footswitch->onMouseDown(where, CButtonState(kLButton)), kMouseEventHandled);
    EXPECT_EQ(footswitch->getValue(), 1.f);
    EXPECT_EQ(listener.calls, (std::vector{begin(204, 0.f), value(204, 1.f)}));
    EXPECT_TRUE(footswitch->isEditing());

    listener.calls.clear();
    EXPECT_EQ(footswitch->onMouseUp(where, CButtonState(kLButton)), kMouseEventHandled);
    EXPECT_EQ(footswitch->getValue(), 0.f);
    EXPECT_EQ(listener.calls, (std::vector{value(204, 0.f), end(204, 0.f)}));
    EXPECT_FALSE(footswitch->isEditing());
}

// The release closes the press even when it comes outside the view or with another button, or with
// none.
TEST(FootswitchView, MomentaryReleaseReturnsToZeroWhicheverButtonAndWherever) {
    for (int32_t buttons : {int32_t(kLButton), int32_t(kRButton), 0}) {
        RecordingListener listener;
        auto footswitch = makeFootswitch(true, &listener);
        CPoint inside(20, 20), outside(300, -40);
        footswitch->onMouseDown(inside, CButtonState(kLButton));
        listener.calls.clear();
        EXPECT_EQ(footswitch->onMouseUp(outside, CButtonState(buttons)), kMouseEventHandled);
        EXPECT_EQ(footswitch->getValue(), 0.f);
        EXPECT_EQ(listener.calls, (std::vector{value(204, 0.f), end(204, 0.f)})) << buttons;
    }
}

TEST(FootswitchView, MomentaryReleaseWithoutAPressEndsNoEdit) {
    // No edit is open, so none is ended; the next press still opens one.
    RecordingListener listener;
    auto footswitch = makeFootswitch(true, &listener);
    CPoint where(20, 20);
    EXPECT_EQ(footswitch->onMouseUp(where, CButtonState(kLButton)), kMouseEventHandled);
    // The value is still reported as 0, but no end call follows, because no edit was open.
    EXPECT_EQ(listener.calls, (std::vector{value(204, 0.f)}));
    listener.calls.clear();
    footswitch->onMouseDown(where, CButtonState(kLButton));
    EXPECT_EQ(listener.calls, (std::vector{begin(204, 0.f), value(204, 1.f)}));
}

// Losing the mouse acts like a release: the value returns to 0 and the edit is closed.
TEST(FootswitchView, MomentaryPressThatLosesTheMouseIsReleased) {
    RecordingListener listener;
    auto footswitch = makeFootswitch(true, &listener);
    CPoint where(20, 20);
    footswitch->onMouseDown(where, CButtonState(kLButton));
    listener.calls.clear();
    EXPECT_EQ(footswitch->onMouseCancel(), kMouseEventHandled);
    EXPECT_EQ(footswitch->getValue(), 0.f);
    EXPECT_EQ(listener.calls, (std::vector{value(204, 0.f), end(204, 0.f)}));
}

TEST(FootswitchView, LatchingTogglesOnEachClickWithinOneEdit) {
    // Values above 0.5 count as on. 0.5 and 0.49 toggle to 1, while 0.51 toggles to 0.
    const struct { float start, after; } kCases[] = {{0.f, 1.f}, {1.f, 0.f}, {0.5f, 1.f}, {0.51f, 0.f}, {0.49f, 1.f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.start);
        RecordingListener listener;
        auto footswitch = makeFootswitch(false, &listener);
        footswitch->setValue(c.start);
        CPoint where(20, 20);
        EXPECT_EQ(footswitch->onMouseDown(where, CButtonState(kLButton | kShift)), kMouseEventHandled);
        EXPECT_EQ(footswitch->getValue(), c.after);
        // A latching press opens and closes its whole edit at once, so the release has nothing
        // left to do.
        EXPECT_EQ(listener.calls, (std::vector{begin(204, c.start), value(204, c.after), end(204, c.after)}));

        // Releasing changes nothing.
        listener.calls.clear();
        EXPECT_EQ(footswitch->onMouseUp(where, CButtonState(kLButton)), kMouseEventHandled);
        EXPECT_EQ(footswitch->onMouseCancel(), kMouseEventHandled);
        EXPECT_EQ(footswitch->getValue(), c.after);
        EXPECT_TRUE(listener.calls.empty());
    }
}

// A press with the left button alone is handled whatever modifiers come with it. Any other button,
// or the left with another, is refused with no listener calls and the value left at 0. Both modes
// start at 0, so a handled press ends at 1 either way.
TEST(FootswitchView, OnlyTheLeftButtonAlonePressesAndModifierKeysDoNotMatter) {
    for (bool momentary : {true, false}) {
        for (const ButtonCase& c : kButtonCases) {
            SCOPED_TRACE(testing::Message() << (momentary ? "momentary " : "latching ") << c.buttons);
            RecordingListener listener;
            auto footswitch = makeFootswitch(momentary, &listener);
            CPoint where(20, 20);
            EXPECT_EQ(footswitch->onMouseDown(where, CButtonState(c.buttons)),
                      c.leftAlone ? kMouseEventHandled : kMouseEventNotHandled);
            EXPECT_EQ(footswitch->getValue(), c.leftAlone ? 1.f : 0.f);
            EXPECT_EQ(listener.calls.empty(), !c.leftAlone);
        }
    }
}

// The picture is drawn from the view's top-left and clipped to the view's rectangle. With the 60 x
// 50 picture, (55, 20) lies outside the view and stays clear. With the 25 x 30 picture, (40, 20)
// is inside the view but past 10 + 25, so it is also clear.
TEST(FootswitchView, PictureStartsAtTheTopLeftAndIsCutByTheView) {
    const struct {
        const char* what;
        int pictureWidth, pictureHeight;
    } kCases[] = {{"larger than the view", 60, 50}, {"smaller than the view", 25, 30}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto picture = solidBitmap(c.pictureWidth, c.pictureHeight, kPicture);
        // A 40 x 40 view placed at (10, 10) in a 70 x 70 context.
        auto footswitch = makeOwned<FootswitchView>(CRect(10, 10, 50, 50), nullptr, 204, picture, true);
        auto context = drawnView(footswitch, 70, 70);
        CBitmap* drawn = context->getBitmap();
        for (int y = 0; y < 70; y += 1) {
            for (int x = 0; x < 70; x += 1) {
                const bool inView = x >= 10 && x < 50 && y >= 10 && y < 50;
                const bool inPicture = x < 10 + c.pictureWidth && y < 10 + c.pictureHeight;
                // ASSERT stops at the first wrong pixel instead of reporting all 4900.
                ASSERT_EQ(pixelAt(drawn, x, y), inView && inPicture ? kPicture : kClear) << x << ", " << y;
            }
        }
    }
}

TEST(FootswitchView, WithoutAPictureNothingIsDrawnButClicksStillCount) {
    RecordingListener listener;
    auto footswitch = makeFootswitch(true, &listener);
    // Without a picture the view reports itself transparent, so nothing covers what lies behind
    // it.
    EXPECT_TRUE(footswitch->getTransparency());
    auto context = drawnView(footswitch, 40, 40);
    EXPECT_EQ(pixelAt(context->getBitmap(), 20, 20), kClear);
    CPoint where(20, 20);
    footswitch->onMouseDown(where, CButtonState(kLButton));
    // Two calls: begin and value. A momentary press leaves its edit open.
    EXPECT_EQ(listener.calls.size(), 2u);
}

TEST(FootswitchView, ACopySharesThePicture) {
    auto picture = solidBitmap(4, 4, kPicture);
    auto footswitch = makeFootswitch(false, nullptr, picture);
    // owned() takes over the reference newCopy returns, so setting copy to null releases it.
    auto copy = owned(static_cast<FootswitchView*>(footswitch->newCopy()));
    EXPECT_EQ(copy->image, picture);
    EXPECT_FALSE(copy->momentary);
    // Three references: the test's own, the original's and the copy's.
    EXPECT_EQ(picture->getNbReference(), 3);
    copy = nullptr;
    footswitch = nullptr;
    EXPECT_EQ(picture->getNbReference(), 1);
}

} // namespace
