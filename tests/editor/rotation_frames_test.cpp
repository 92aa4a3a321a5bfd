// Knob animation frames: the sampling arithmetic on small synthetic bitmaps
// (held in plain memory so that every written value reads back exactly), and
// the sizes and scale factors on real pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ImageBitmaps.h"
#include "RotationFrames.h"
#include "TestSupport.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// Frames in plain memory, so that their pixels read back exactly as written.
PlatformBitmapPtr memoryFrame(const CPoint& size) {
    // The frame factory passed to makeRotationFramesWith: a plain-memory bitmap of the requested
    // pixel size.
    return makeOwned<MemoryBitmap>(static_cast<int>(size.x), static_cast<int>(size.y));
}

// Arguments in order: source, frame count, offset and half sweep in degrees, and target size.
FrameList memoryFrames(CBitmap* source, int32_t count, double offset, double halfSweep, double target) {
    return makeRotationFramesWith(memoryFrame, source, count, offset, halfSweep, target);
}

// A source with a different colour and alpha at every pixel.
SharedPointer<CBitmap> patternSource(int width, int height, SharedPointer<MemoryBitmap>* memory = nullptr) {
    SharedPointer<MemoryBitmap> m;
    auto bitmap = memoryBitmap(width, height, 1.0, &m);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m->set(x, y,
                   CColor(uint8_t(17 * x + 3), uint8_t(29 * y + 5), uint8_t(7 * x * y + 11),
                          uint8_t(40 * x + 9 * y + 30)));
    if (memory) *memory = m;
    return bitmap;
}

// Exact pixel-for-pixel equality of two memory-backed frames.
bool sameFrames(CBitmap* a, CBitmap* b) { return memoryOf(a).pixels == memoryOf(b).pixels; }

// Each unusable input gives an empty list from both the memory path and the platform path. A
// target of 0.4 on the 100-pixel side of the 1 x 100 source scales its one-pixel width to 0.004,
// which rounds to nothing. 1e300 and infinity ask for sizes that cannot be counted.
TEST(RotationFrames, NothingIsMadeWithoutAUsableSourceOrFrameCount) {
    auto good = patternSource(4, 4);
    auto zeroWide = memoryBitmap(0, 5);
    auto zeroHigh = memoryBitmap(5, 0);
    SharedPointer<MemoryBitmap> locked;
    auto unreadable = memoryBitmap(4, 4, 1.0, &locked);
    locked->canLock = false;
    auto noPlatformBitmap = makeOwned<CBitmap>(PlatformBitmapPtr());
    auto thin = patternSource(1, 100);

    const struct {
        const char* what;
        CBitmap* source;
        int32_t count;
        double target;
    } kCases[] = {
        {"null source", nullptr, 4, 0},
        {"no frames asked for", good, 0, 0},
        {"negative frame count", good, -3, 0},
        {"no platform bitmap", noPlatformBitmap, 4, 0},
        {"zero pixels wide", zeroWide, 4, 0},
        {"zero pixels high", zeroHigh, 4, 0},
        {"no pixel access", unreadable, 4, 0},
        {"output rounds to zero pixels wide", thin, 4, 0.4},
        {"output too large to count", good, 4, 1e300},
        {"output of infinite size", good, 4, std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : kCases) {
        EXPECT_TRUE(memoryFrames(c.source, c.count, 0, 135, c.target).empty()) << c.what;
        EXPECT_TRUE(makeRotationFrames(c.source, c.count, 0, 135, c.target).empty()) << c.what;
    }
}

TEST(RotationFrames, AnAngleOfZeroCopiesVisiblePixelsAndClearsTheLastColumnAndRow) {
    SharedPointer<MemoryBitmap> src;
    auto source = patternSource(5, 4, &src);
    src->set(1, 1, CColor(90, 80, 70, 0)); // invisible, with a colour
    src->set(2, 1, CColor(90, 80, 70, 1)); // barely visible
    src->set(3, 2, CColor(255, 0, 128, 255));

    // One frame shows the angle -offset: 0 here.
    const FrameList frames = memoryFrames(source, 1, 0.0, 135.0, 0.0);
    ASSERT_EQ(frames.size(), 1u);
    const MemoryBitmap& frame = memoryOf(frames[0]);
    ASSERT_EQ(frame.size, CPoint(5, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const bool onLastColumnOrRow = x == 4 || y == 3;
            const CColor expected = onLastColumnOrRow || src->at(x, y).alpha == 0 ? kClear : src->at(x, y);
            EXPECT_EQ(frame.at(x, y), expected);
        }
    }
}

// A 4 x 4 source brought down to 2 x 2 samples each output pixel halfway
// between four source pixels: (0, 0) averages the top-left 2 x 2 block.
struct BlockCase {
    const char* what;
    CColor block[4]; // (0,0), (1,0), (0,1), (1,1)
    CColor expected;
};

TEST(RotationFrames, InterpolatedAlphaDecidesVisibilityAndColourIsUnweighted) {
    const BlockCase kCases[] = {
        {"alpha exactly 0.5 is transparent",
         {{200, 100, 50, 0}, {200, 100, 50, 0}, {200, 100, 50, 0}, {200, 100, 50, 2}},
         kClear},
        {"alpha just above 0.5 keeps its colour",
         {{200, 100, 50, 0}, {200, 100, 50, 0}, {200, 100, 50, 0}, {200, 100, 50, 3}},
         {200, 100, 50, 0}},
        {"a quarter-covered rim keeps the knob's colour",
         {{200, 100, 50, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {200, 100, 50, 63}},
        {"colours mix by their alpha",
         {{255, 0, 0, 255}, {0, 0, 255, 85}, {9, 9, 9, 0}, {9, 9, 9, 0}},
         {191, 0, 63, 85}},
        {"opaque pixels average",
         {{0, 0, 0, 255}, {255, 255, 255, 255}, {100, 0, 0, 255}, {101, 1, 0, 255}},
         {114, 64, 63, 255}},
    };
    for (const BlockCase& c : kCases) {
        SCOPED_TRACE(c.what);
        SharedPointer<MemoryBitmap> src;
        auto source = memoryBitmap(4, 4, 1.0, &src);
        src->set(0, 0, c.block[0]);
        src->set(1, 0, c.block[1]);
        src->set(0, 1, c.block[2]);
        src->set(1, 1, c.block[3]);
        // A target of 2 on a 4-pixel side halves the source, giving a 2 x 2 frame.
        const FrameList frames = memoryFrames(source, 1, 0.0, 135.0, 2.0);
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_EQ(memoryOf(frames[0]).size, CPoint(2, 2));
        EXPECT_EQ(memoryOf(frames[0]).at(0, 0), c.expected);
    }
}

// One frame's angle is -offset, so passing -angle draws the given angle. Turning clockwise on
// screen moves the marker, which starts above the centre (3, 3), to the right at 90, to the left
// at -90 and below the centre at 180. The marker's old place then shows grey.
TEST(RotationFrames, PositiveAnglesTurnClockwise) {
    // A marker above the centre of an opaque 7 x 7 square.
    const CColor kGrey{50, 50, 50, 255};
    const CColor kMarker{250, 10, 10, 255};
    SharedPointer<MemoryBitmap> src;
    auto source = memoryBitmap(7, 7, 1.0, &src);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) src->set(x, y, kGrey);
    src->set(3, 1, kMarker);

    const struct {
        double angle;
        int markerX, markerY;
    } kCases[] = {{90.0, 5, 3}, {-90.0, 1, 3}, {180.0, 3, 5}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.angle);
        const FrameList frames = memoryFrames(source, 1, -c.angle, 135.0, 0.0);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(near(memoryOf(frames[0]).at(c.markerX, c.markerY), kMarker, 1));
        EXPECT_TRUE(near(memoryOf(frames[0]).at(3, 1), c.markerX == 3 && c.markerY == 1 ? kMarker : kGrey, 1));
    }
}

// With count frames, frame i is drawn at (2 i / (count - 1) - 1) x the half sweep: from -135 for
// frame 0 to +135 for frame 127. An even count puts no frame at exactly 0.
TEST(RotationFrames, FramesSpreadEvenlyOverTheSweep) {
    auto source = patternSource(9, 9);
    const FrameList frames = memoryFrames(source, 128, 0.0, 135.0, 0.0);
    ASSERT_EQ(frames.size(), 128u);
    const auto single = [&](double offset) { return memoryFrames(source, 1, offset, 135.0, 0.0).at(0); };
    // One frame is drawn at -offset: these are the angles -135, +135 and 0.
    EXPECT_TRUE(sameFrames(frames[0], single(135.0)));
    EXPECT_TRUE(sameFrames(frames[127], single(-135.0)));
    const auto unturned = single(0.0);
    for (int i = 0; i < 128; ++i) EXPECT_FALSE(sameFrames(frames[i], unturned)) << "frame " << i << " is at 0 degrees";
    // Frames 63 and 64 sit half a step either side of 0: -135/127 and +135/127 degrees.
    const auto near63 = single(135.0 / 127);
    const auto near64 = single(-135.0 / 127);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // These comparisons allow one unit of difference. The check of frame 64 below computes
            // the angle by the sweep's own expression and matches exactly.
            EXPECT_TRUE(near(memoryOf(frames[63]).at(x, y), memoryOf(near63).at(x, y), 1));
            EXPECT_TRUE(near(memoryOf(frames[64]).at(x, y), memoryOf(near64).at(x, y), 1));
        }
    EXPECT_FALSE(sameFrames(frames[63], frames[64]));
    // The contact sheets draw frame 64 alone this way.
    EXPECT_TRUE(sameFrames(frames[64], single(-(2.0 * (64.0 / 127) - 1.0) * 135.0)));
}

TEST(RotationFrames, OffsetShiftsEveryFrame) {
    auto source = patternSource(9, 9);
    // Three frames over +-30 degrees less 10: -40, -10 and +20.
    const FrameList frames = memoryFrames(source, 3, 10.0, 30.0, 0.0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(sameFrames(frames[0], memoryFrames(source, 1, 40.0, 30.0, 0.0).at(0)));
    EXPECT_TRUE(sameFrames(frames[1], memoryFrames(source, 1, 10.0, 30.0, 0.0).at(0)));
    EXPECT_TRUE(sameFrames(frames[2], memoryFrames(source, 1, -20.0, 30.0, 0.0).at(0)));
}

// The longer side becomes target x scale pixels, and the other side keeps the proportion, rounded.
// For 151 x 150 at scale 2 with target 73, the 151 side becomes 146 and the other 150 x 146 / 151
// = 145.03, so 145. A target of 0, below 0 or NaN keeps the source's pixel size. Every frame keeps
// the source's scale factor.
TEST(RotationFrames, OutputSizeFollowsTheTargetOnTheLongerSideAndKeepsTheScale) {
    const struct {
        int width, height;
        double scale, target;
        int outWidth, outHeight;
    } kCases[] = {
        {151, 150, 2.0, 73.0, 146, 145},
        {78, 78, 2.0, 41.0, 82, 82},
        {150, 151, 2.0, 73.0, 145, 146},
        {10, 4, 1.0, 5.0, 5, 2},
        {151, 150, 2.0, 0.0, 151, 150},
        {151, 150, 2.0, -5.0, 151, 150},
        {151, 150, 2.0, std::numeric_limits<double>::quiet_NaN(), 151, 150},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale << " to " << c.target);
        auto source = memoryBitmap(c.width, c.height, c.scale);
        const FrameList frames = memoryFrames(source, 2, 0.0, 135.0, c.target);
        ASSERT_EQ(frames.size(), 2u);
        for (const auto& frame : frames) {
            EXPECT_EQ(memoryOf(frame).size, CPoint(c.outWidth, c.outHeight));
            EXPECT_EQ(frame->getPlatformBitmap()->getScaleFactor(), c.scale);
            EXPECT_EQ(frame->getNbReference(), 1) << "the list holds the only reference";
        }
    }
}

// The factory fails on its call number failAt, first by returning no bitmap, then by returning a
// bitmap that cannot be locked. In both cases the frames made before it are kept and the list
// stops there, so it holds failAt frames.
TEST(RotationFrames, AFrameThatCannotBeMadeEndsTheList) {
    auto source = patternSource(6, 6);
    for (int failAt : {0, 1, 3}) {
        SCOPED_TRACE(failAt);
        int made = 0;
        const FrameList nullAt = makeRotationFramesWith(
            [&](const CPoint& size) { return made++ == failAt ? PlatformBitmapPtr() : memoryFrame(size); }, source, 5,
            0.0, 135.0, 0.0);
        EXPECT_EQ(nullAt.size(), static_cast<size_t>(failAt));

        made = 0;
        const FrameList unlockableAt = makeRotationFramesWith(
            [&](const CPoint& size) {
                auto frame = makeOwned<MemoryBitmap>(static_cast<int>(size.x), static_cast<int>(size.y));
                frame->canLock = made++ != failAt;
                return PlatformBitmapPtr(frame);
            },
            source, 5, 0.0, 135.0, 0.0);
        EXPECT_EQ(unlockableAt.size(), static_cast<size_t>(failAt));
    }
}

// 146 x 145 pixels at scale 2 measure 73 x 72.5 points, matching the memory arithmetic for 151 x
// 150. Afterwards the loaded picture again holds a single reference, so making the frames does not
// keep it.
TEST(RotationFrames, PlatformFramesOfARealKnob) {
    auto knob = loadImage("knob-wht-large", false);
    ASSERT_TRUE(knob);
    const FrameList frames = makeRotationFrames(knob, 2, 0.0, 135.0, 73.0);
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& frame : frames) {
        EXPECT_EQ(pixelWidth(frame), 146);
        EXPECT_EQ(pixelHeight(frame), 145);
        EXPECT_EQ(frame->getPlatformBitmap()->getScaleFactor(), 2.0);
        EXPECT_DOUBLE_EQ(frame->getWidth(), 73.0);
        EXPECT_DOUBLE_EQ(frame->getHeight(), 72.5);
        // The corners lie outside the round cap.
        EXPECT_EQ(pixelAt(frame, 0, 0).alpha, 0);
        EXPECT_EQ(pixelAt(frame, 145, 144).alpha, 0);
    }
    EXPECT_EQ(knob->getNbReference(), 1) << "the source is not kept";
}

TEST(RotationFrames, PlatformFramesMatchTheMemoryArithmetic) {
    // The same pixels in the platform's bitmaps, whose premultiplied storage
    // rounds colours of translucent pixels: opaque pixels come out exactly,
    // translucent ones within that rounding.
    const auto colourAt = [](int x, int y) {
        // The top two rows are opaque; below them, alpha grows with x.
        return CColor(uint8_t(30 * x + 7), uint8_t(20 * y + 9), uint8_t(x * y), uint8_t(y < 2 ? 255 : 40 * x + 15));
    };
    auto platformSource = paintedBitmap(8, 7, 1.0, colourAt);
    ASSERT_TRUE(platformSource);
    SharedPointer<MemoryBitmap> memory;
    auto memorySource = memoryBitmap(8, 7, 1.0, &memory);
    // The memory source copies each pixel as read back from the platform bitmap, so both sources
    // start from identical values.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) memory->set(x, y, pixelAt(platformSource, x, y));

    const FrameList platformFrames = makeRotationFrames(platformSource, 3, 0.0, 40.0, 5.0);
    const FrameList memoryFrameList = memoryFrames(memorySource, 3, 0.0, 40.0, 5.0);
    ASSERT_EQ(platformFrames.size(), 3u);
    ASSERT_EQ(memoryFrameList.size(), 3u);
    int translucent = 0;
    for (size_t i = 0; i < 3; ++i) {
        // Scaling 8 x 7 to a target of 5 gives 5 x 4 frames, since 7 x 5 / 8 = 4.375 rounds to 4.
        ASSERT_EQ(pixelWidth(platformFrames[i]), 5);
        ASSERT_EQ(pixelHeight(platformFrames[i]), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const CColor expected = memoryOf(memoryFrameList[i]).at(x, y);
                const CColor drawn = pixelAt(platformFrames[i], x, y);
                SCOPED_TRACE(testing::Message() << "frame " << i << " pixel " << x << ", " << y);
                if (expected.alpha == 255 || expected.alpha == 0) {
                    EXPECT_EQ(drawn, expected);
                } else if (expected.alpha >= 64) {
                    ++translucent;
                    EXPECT_EQ(drawn.alpha, expected.alpha);
                    EXPECT_TRUE(near(drawn, expected, 2)) << drawn.red << " " << expected.red;
                }
            }
    }
    // Pixels with alpha 1 to 63 are not compared. This check makes sure the within-rounding branch
    // ran at least once.
    EXPECT_GT(translucent, 0);
}

} // namespace
