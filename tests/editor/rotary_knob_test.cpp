// The knob view: which frame a value shows, and where.
#include <gtest/gtest.h>

#include "RotaryKnob.h"
#include "RotationFrames.h"
#include "TestSupport.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// Three distinct opaque colours, so one drawn pixel tells which frame was drawn.
const CColor kFrameColours[] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}};

// At most three frames, one per entry of kFrameColours, each a solid square of the given size.
FrameList solidFrames(int count, int size = 10) {
    FrameList frames;
    for (int i = 0; i < count; ++i) frames.push_back(solidBitmap(size, size, kFrameColours[i]));
    return frames;
}

// Lets a test put the value outside the range, which setValue never does.
class TestKnob : public RotaryKnob {
public:
    using RotaryKnob::RotaryKnob;
    void forceValue(float v) { value = v; }
};

TEST(RotaryKnob, ValueSelectsTheNearestFrame) {
    const struct {
        float value;
        int frames;
        int shown;
    } kCases[] = {
        {0.0f, 3, 0}, {0.24f, 3, 0}, {0.25f, 3, 1}, {0.5f, 3, 1}, {0.74f, 3, 1}, {0.75f, 3, 2},
        {1.0f, 3, 2}, {-0.5f, 3, 0}, {2.0f, 3, 2},  {0.0f, 1, 0}, {0.5f, 1, 0},  {1.0f, 1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.frames << " frames");
        auto knob = makeOwned<TestKnob>(CRect(0, 0, 20, 20), nullptr, 100, solidFrames(c.frames));
        knob->forceValue(c.value);
        auto context = drawnView(knob, 20, 20);
        EXPECT_EQ(pixelAt(context->getBitmap(), 10, 10), kFrameColours[c.shown]);
    }
}

// The 10 x 10 frame is centred on the view's centre (14, 16), covering x 9 to 18 and y 11 to 20.
// The view's other pixels, including its corners (4, 6) and (23, 25), stay clear.
TEST(RotaryKnob, FrameIsCentredAtItsOwnSizeWithTheViewAroundItTransparent) {
    // A 10 x 10 frame in a 20 x 20 view placed at (4, 6).
    auto knob = makeOwned<RotaryKnob>(CRect(4, 6, 24, 26), nullptr, 100, solidFrames(1));
    auto context = drawnView(knob, 30, 30);
    CBitmap* drawn = context->getBitmap();
    const struct {
        int x, y;
        bool inside;
    } kPoints[] = {{9, 11, true},   {18, 20, true},  {8, 11, false}, {9, 10, false},
                   {19, 20, false}, {18, 21, false}, {4, 6, false},  {23, 25, false}};
    for (const auto& p : kPoints)
        EXPECT_EQ(pixelAt(drawn, p.x, p.y), p.inside ? kFrameColours[0] : kClear) << p.x << ", " << p.y;
}

TEST(RotaryKnob, HighResolutionFramesAreDrawnAtTheirSizeInPoints) {
    // 20 x 16 pixels at scale 2 measure 10 x 8 points.
    FrameList frames{solidBitmap(20, 16, kFrameColours[1], 2.0)};
    // Centred in the 20 x 20 view, the 10 x 8 points cover x 5 to 14 and y 6 to 13.
    auto knob = makeOwned<RotaryKnob>(CRect(0, 0, 20, 20), nullptr, 100, frames);
    auto context = drawnView(knob, 20, 20);
    EXPECT_EQ(pixelAt(context->getBitmap(), 5, 6), kFrameColours[1]);
    EXPECT_EQ(pixelAt(context->getBitmap(), 14, 13), kFrameColours[1]);
    EXPECT_EQ(pixelAt(context->getBitmap(), 4, 10), kClear);
    EXPECT_EQ(pixelAt(context->getBitmap(), 10, 5), kClear);
}

TEST(RotaryKnob, WithoutFramesNothingIsDrawnAndTheKnobStillCountsAsDrawn) {
    FrameList withNull{nullptr};
    // An empty list and a list holding a null frame both draw nothing, yet drawing still clears
    // the dirty flag.
    for (FrameList frames : {FrameList{}, withNull}) {
        auto knob = makeOwned<RotaryKnob>(CRect(0, 0, 20, 20), nullptr, 100, frames);
        knob->setDirty(true);
        auto context = drawnView(knob, 20, 20);
        for (int y = 0; y < 20; y += 3)
            for (int x = 0; x < 20; x += 3) EXPECT_EQ(pixelAt(context->getBitmap(), x, y), kClear);
        EXPECT_FALSE(knob->isDirty());
    }
}

TEST(RotaryKnob, IsATransparentPlainKnobSharingItsFrames) {
    FrameList frames = solidFrames(3);
    auto knob = makeOwned<RotaryKnob>(CRect(0, 0, 20, 20), nullptr, 100, frames);
    EXPECT_TRUE(knob->getTransparency());
    EXPECT_EQ(knob->getDrawStyle(), 0);
    EXPECT_EQ(knob->halfSweepDegrees, 135.0);
    // The list and the knob each hold a reference to the first frame; the copy adds a third. Once
    // knob and copy are released, only the list's reference remains.
    EXPECT_EQ(frames[0]->getNbReference(), 2);

    knob->setValue(0.5f);
    auto copy = owned(static_cast<RotaryKnob*>(knob->newCopy()));
    // The copy shares the same frame list and keeps the value and the tag.
    EXPECT_EQ(copy->frames, knob->frames);
    EXPECT_EQ(copy->halfSweepDegrees, 135.0);
    EXPECT_EQ(copy->getValue(), 0.5f);
    EXPECT_EQ(copy->getTag(), 100);
    EXPECT_EQ(frames[0]->getNbReference(), 3);
    copy = nullptr;
    knob = nullptr;
    EXPECT_EQ(frames[0]->getNbReference(), 1);
}

} // namespace
