// The lever toggle: pictures per position, clicks by band, positions.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ToggleView.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// Tests ToggleView, a lever of two or three positions, each drawn with the up, mid or down
// picture. The cases cover how a position request sets the count and the start, that pictures are
// centred, that setPosition clamps silently, how a value rounds to a position, and which band a
// left click selects. They also check the begin, value and end messages sent to the listener and
// that a copy shares the pictures. The three opaque colours differ, so reading one pixel shows
// which picture was drawn.
const CColor kUp{200, 0, 0, 255}, kMid{0, 200, 0, 255}, kDown{0, 0, 200, 255};

// Each test builds its own Pictures, so the reference counts in ACopySharesThePictures start from
// this struct alone.
struct Pictures {
    SharedPointer<CBitmap> up = solidBitmap(10, 10, kUp);
    SharedPointer<CBitmap> mid = solidBitmap(10, 10, kMid);
    SharedPointer<CBitmap> down = solidBitmap(10, 10, kDown);
};

// The default 20 x 60 view splits into bands 20 high for three positions and 30 high for two; 402
// is the tag the listener messages carry.
SharedPointer<ToggleView> makeToggle(const Pictures& p, int positions, IControlListener* listener = nullptr,
                                     CRect size = CRect(0, 0, 20, 60)) {
    return makeOwned<ToggleView>(size, listener, 402, p.up, p.mid, p.down, positions);
}

TEST(ToggleView, PositionRequestsGiveTwoOrThreePositions) {
    Pictures p;
    const struct {
        int request, count, start;
    } kCases[] = {{-1, 2, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 3, 1}, {4, 3, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.request);
        auto toggle = makeToggle(p, c.request);
        EXPECT_EQ(toggle->positionCount, c.count);
        EXPECT_EQ(toggle->getMin(), 0.f);
        EXPECT_EQ(toggle->getMax(), float(c.count - 1));
        EXPECT_EQ(toggle->position(), c.start);
        EXPECT_TRUE(toggle->getTransparency());
    }
}

TEST(ToggleView, EachPositionShowsItsPictureCentred) {
    Pictures p;
    const struct {
        int positions, position;
        CColor shown;
    } kCases[] = {{3, 0, kUp}, {3, 1, kMid}, {3, 2, kDown}, {2, 0, kUp}, {2, 1, kDown}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.positions << " positions at " << c.position);
        auto toggle = makeToggle(p, c.positions, nullptr, CRect(0, 0, 20, 30));
        toggle->setPosition(c.position);
        auto context = drawnView(toggle, 20, 30);
        // The 10 x 10 picture spans (5, 10) .. (15, 20).
        EXPECT_EQ(pixelAt(context->getBitmap(), 10, 15), c.shown);
        EXPECT_EQ(pixelAt(context->getBitmap(), 5, 10), c.shown);
        // (14, 19) is the last pixel inside the picture; the next three checks are one pixel
        // outside it to the left, above and below.
        EXPECT_EQ(pixelAt(context->getBitmap(), 14, 19), c.shown);
        EXPECT_EQ(pixelAt(context->getBitmap(), 4, 15), kClear);
        EXPECT_EQ(pixelAt(context->getBitmap(), 10, 9), kClear);
        EXPECT_EQ(pixelAt(context->getBitmap(), 10, 20), kClear);
    }
}

// With no pictures, drawing leaves the view clear but still clears the dirty flag.
TEST(ToggleView, AMissingPictureDrawsNothing) {
    auto toggle = makeOwned<ToggleView>(CRect(0, 0, 20, 30), nullptr, 402, nullptr, nullptr, nullptr, 3);
    toggle->setDirty(true);
    auto context = drawnView(toggle, 20, 30);
    EXPECT_EQ(pixelAt(context->getBitmap(), 10, 15), kClear);
    EXPECT_FALSE(toggle->isDirty());
}

TEST(ToggleView, SetPositionClampsAndTellsNoOne) {
    Pictures p;
    const struct {
        int positions, requested, result;
    } kCases[] = {{3, -1, 0}, {3, 0, 0}, {3, 2, 2}, {3, 5, 2}, {2, 5, 1}, {2, -7, 0}};
    for (const auto& c : kCases) {
        RecordingListener listener;
        auto toggle = makeToggle(p, c.positions, &listener);
        toggle->setPosition(c.requested);
        EXPECT_EQ(toggle->position(), c.result) << c.requested;
        EXPECT_EQ(toggle->getValue(), float(c.result));
        EXPECT_TRUE(listener.calls.empty());
    }
}

TEST(ToggleView, PositionRoundsTheValueHalfAwayFromZero) {
    Pictures p;
    auto toggle = makeToggle(p, 3);
    // Halves round up, so 0.5 gives 1 and 1.5 gives 2, while 0.49 and 1.49 stay down.
    for (const auto& [value, position] : {std::pair{0.49f, 0}, {0.5f, 1}, {1.49f, 1}, {1.5f, 2}, {2.0f, 2}}) {
        toggle->setValue(value);
        EXPECT_EQ(toggle->position(), position) << value;
    }
}

TEST(ToggleView, ALeftClickSelectsTheBandItFallsIn) {
    Pictures p;
    const struct {
        int positions;
        CRect view;
        double y;
        int start, selected;
    } kCases[] = {
        // Thirds of a 60-high view at the origin.
        {3, CRect(0, 0, 20, 60), 0.0, 1, 0},
        {3, CRect(0, 0, 20, 60), 19.9, 1, 0},
        {3, CRect(0, 0, 20, 60), 20.0, 0, 1},
        {3, CRect(0, 0, 20, 60), 39.9, 0, 1},
        {3, CRect(0, 0, 20, 60), 40.0, 1, 2},
        {3, CRect(0, 0, 20, 60), 59.9, 1, 2},
        // Outside the view the bands are clamped.
        {3, CRect(0, 0, 20, 60), 75.0, 1, 2},
        {3, CRect(0, 0, 20, 60), -10.0, 1, 0},
        // Away from the origin.
        {3, CRect(50, 100, 70, 160), 105.0, 1, 0},
        {3, CRect(50, 100, 70, 160), 155.0, 1, 2},
        // Halves of a two-position lever.
        {2, CRect(0, 0, 20, 60), 29.9, 1, 0},
        {2, CRect(0, 0, 20, 60), 30.0, 0, 1},
        // A view of no height divides by 1.
        {3, CRect(0, 10, 20, 10), 10.5, 0, 1},
        {3, CRect(0, 10, 20, 10), 10.7, 1, 2},
        {3, CRect(0, 10, 20, 5), 10.2, 1, 0},
    };
    // The band is (y - top) * count / height, taken down to a whole number and clamped to
    // 0..count-1. For example 40 * 3 / 60 = 2, 75 gives 3.75 and clamps to 2, and in the view at
    // 100, y = 155 gives 55 * 3 / 60 = 2.75, so 2. For the height-0 view the height counts as 1:
    // 0.5 * 3 = 1.5 gives 1 and 0.7 * 3 = 2.1 gives 2.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.positions << " positions, click at " << c.y << " in " << c.view.top << ".."
                                        << c.view.bottom);
        RecordingListener listener;
        auto toggle = makeToggle(p, c.positions, &listener, c.view);
        // Each start differs from the band selected, so every click here changes the position and
        // produces all three messages.
        toggle->setPosition(c.start);
        CPoint where(c.view.left + 5, c.y);
        EXPECT_EQ(toggle->onMouseDown(where, CButtonState(kLButton)), kMouseEventHandled);
        EXPECT_EQ(toggle->position(), c.selected);
        const float v = float(c.selected);
        // The begin message carries the old position and the value and end messages the new one.
        EXPECT_EQ(listener.calls, (std::vector{begin(402, float(c.start)), value(402, v), end(402, v)}));
    }
}

TEST(ToggleView, AClickOnTheShownPositionSendsNothing) {
    Pictures p;
    RecordingListener listener;
    auto toggle = makeToggle(p, 3, &listener);
    // The flag is cleared first, so a false isDirty shows the click did not ask for a redraw.
    toggle->setDirty(false);
    CPoint middle(10, 30);
    EXPECT_EQ(toggle->onMouseDown(middle, CButtonState(kLButton)), kMouseEventHandled);
    EXPECT_EQ(toggle->position(), 1);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(toggle->isDirty());
}

TEST(ToggleView, OnlyTheLeftButtonAloneClicksAndModifierKeysDoNotMatter) {
    Pictures p;
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(c.buttons);
        RecordingListener listener;
        auto toggle = makeToggle(p, 3, &listener);
        // y = 5 lies in the top band, so a handled click moves the lever from its start of 1 to 0,
        // and any other button state leaves it at 1 with no messages.
        CPoint top(10, 5);
        EXPECT_EQ(toggle->onMouseDown(top, CButtonState(c.buttons)),
                  c.leftAlone ? kMouseEventHandled : kMouseEventNotHandled);
        EXPECT_EQ(toggle->position(), c.leftAlone ? 0 : 1);
        EXPECT_EQ(listener.calls.size(), c.leftAlone ? 3u : 0u);
    }
}

TEST(ToggleView, ACopySharesThePictures) {
    Pictures p;
    auto toggle = makeToggle(p, 2);
    auto copy = owned(static_cast<ToggleView*>(toggle->newCopy()));
    EXPECT_EQ(copy->upImage, p.up);
    EXPECT_EQ(copy->midImage, p.mid);
    EXPECT_EQ(copy->downImage, p.down);
    EXPECT_EQ(copy->positionCount, 2);
    // Three references: the Pictures member, the original toggle and the copy; releasing both
    // toggles leaves only the first.
    EXPECT_EQ(p.mid->getNbReference(), 3);
    copy = nullptr;
    toggle = nullptr;
    EXPECT_EQ(p.mid->getNbReference(), 1);
}

} // namespace
