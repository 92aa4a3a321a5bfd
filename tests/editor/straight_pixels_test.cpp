// Pixel access in colours not premultiplied by alpha.
#include <gtest/gtest.h>

#include "StraightPixels.h"
#include "TestSupport.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// Tests StraightPixels, which reads and writes bitmap pixels as straight colours while the bitmap
// stores them premultiplied by alpha. It checks four things: the conversion both ways, the byte
// order of each pixel format, the row-by-row walk over a bitmap, and the refusal to open bitmaps
// whose pixels can't be reached. A last case paints real platform bitmaps and reads them back. The
// first case tries every alpha from 0 to 255, with each channel kept at or below alpha.
TEST(StraightPixels, UnchangedPixelsKeepTheirPremultipliedBytes) {
    // Reading a stored premultiplied pixel and writing the colour back, as
    // the inversion and the frame maker do with pixels they leave alone,
    // must restore every byte exactly.
    for (int a = 0; a < 256; ++a)
        for (int p = 0; p <= a; ++p) {
            // All three channels (p, a - p and p / 2) stay within 0..a, so every colour built here
            // is a valid premultiplied pixel.
            const CColor stored(uint8_t(p), uint8_t(a - p), uint8_t(p / 2), uint8_t(a));
            // At alpha 0 the loop allows only p = 0, and that pixel is expected back as kClear
            // rather than compared with itself.
            ASSERT_EQ(StraightPixels::premultiplied(StraightPixels::unpremultiplied(stored)), a == 0 ? kClear : stored)
                << p << " at alpha " << a;
        }
    // The straight values are rounded to nearest: 100 * 255 / 128 = 199.2 gives 199, 50 * 255 /
    // 128 = 99.6 gives 100, and 25 * 255 / 128 = 49.8 gives 50.
    EXPECT_EQ(StraightPixels::unpremultiplied(CColor(100, 50, 25, 128)), CColor(199, 100, 50, 128));
    // Going the other way, 200 * 128 / 255 = 100.4 gives 100, 100 * 128 / 255 = 50.2 gives 50, and
    // 50 * 128 / 255 = 25.1 gives 25.
    EXPECT_EQ(StraightPixels::premultiplied(CColor(200, 100, 50, 128)), CColor(100, 50, 25, 128));
}

TEST(StraightPixels, EveryByteOrderReadsAndWritesTheRightChannels) {
    const struct {
        IPlatformBitmapPixelAccess::PixelFormat format;
        uint8_t bytes[4]; // memory order of (10, 20, 30, 40)
    } kCases[] = {
        {IPlatformBitmapPixelAccess::kRGBA, {10, 20, 30, 40}},
        {IPlatformBitmapPixelAccess::kARGB, {40, 10, 20, 30}},
        {IPlatformBitmapPixelAccess::kBGRA, {30, 20, 10, 40}},
        {IPlatformBitmapPixelAccess::kABGR, {40, 30, 20, 10}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.format);
        SharedPointer<MemoryBitmap> memory;
        auto bitmap = memoryBitmap(3, 2, 1.0, &memory);
        // The format is set on the memory bitmap before open, so each case sees its own byte
        // order.
        memory->format = c.format;
        auto pixels = StraightPixels::open(*bitmap);
        ASSERT_TRUE(pixels);
        // Only (2, 1), the last pixel of the 3 x 2 bitmap, is coloured, so its bytes are the last
        // four of the buffer.
        pixels->fill([](uint32_t x, uint32_t y) { return x == 2 && y == 1 ? CColor(10, 20, 30, 40) : kClear; });
        EXPECT_EQ(std::vector<uint8_t>(memory->pixels.end() - 4, memory->pixels.end()),
                  std::vector<uint8_t>(c.bytes, c.bytes + 4));
        ASSERT_TRUE(pixels->setPosition(2, 1));
        EXPECT_EQ(pixels->get(), CColor(10, 20, 30, 40));
        pixels->set(CColor(1, 2, 3, 4));
        EXPECT_EQ(pixels->get(), CColor(1, 2, 3, 4));
        // x = 3 is one past the last column of a width-3 bitmap, so setPosition reports false.
        EXPECT_FALSE(pixels->setPosition(3, 1));
    }
}

// next moves along x first, then to the next row, and stays false once the last pixel is passed.
TEST(StraightPixels, StepsRowAfterRowAndStopsAfterTheLast) {
    auto bitmap = memoryBitmap(3, 2);
    auto pixels = StraightPixels::open(*bitmap);
    ASSERT_TRUE(pixels);
    std::vector<std::pair<uint32_t, uint32_t>> visited;
    do visited.emplace_back(pixels->x(), pixels->y());
    while (pixels->next());
    EXPECT_EQ(visited, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_FALSE(pixels->next());
}

// open returns nothing in three cases: a bitmap that refuses to lock, one of zero width, and a
// CBitmap with no platform bitmap.
TEST(StraightPixels, BitmapsWithoutPixelsGiveNoAccess) {
    SharedPointer<MemoryBitmap> locked;
    auto unlockable = memoryBitmap(3, 3, 1.0, &locked);
    locked->canLock = false;
    auto empty = memoryBitmap(0, 3);
    auto noPlatformBitmap = makeOwned<CBitmap>(PlatformBitmapPtr());
    EXPECT_FALSE(StraightPixels::open(*unlockable));
    EXPECT_FALSE(StraightPixels::open(*empty));
    EXPECT_FALSE(StraightPixels::open(*noPlatformBitmap));
}

TEST(StraightPixels, PlatformBitmapsReadBackWhatWasWritten) {
    // Opaque colours exactly; translucent ones within the storage's rounding.
    const CColor kColours[4] = {{200, 100, 50, 255}, {200, 100, 50, 128}, {10, 20, 30, 64}, {0, 0, 0, 0}};
    auto bitmap = paintedBitmap(4, 1, 1.0, [&](int x, int) { return kColours[x]; });
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixelAt(bitmap, 0, 0), kColours[0]);
    // Translucent pixels are checked with a tolerance of 1 and then 2, because the stored form is
    // premultiplied and loses precision.
    EXPECT_TRUE(near(pixelAt(bitmap, 1, 0), kColours[1], 1));
    EXPECT_TRUE(near(pixelAt(bitmap, 2, 0), kColours[2], 2));
    // A fully transparent colour reads back as kClear.
    EXPECT_EQ(pixelAt(bitmap, 3, 0), kClear);
}

} // namespace
