// The picture table, its lookup and turning pictures into bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "EmbeddedImages.h"
#include "ImageBitmaps.h"
#include "StraightPixels.h"
#include "TestSupport.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// Expected pixel sizes for a name and its "@2x" twin. Twins are not always exactly double (75
// becomes 151, 722 becomes 1443), so both sizes are listed.
struct PictureSize {
    const char* name;
    int width1, height1; // scale 1
    int width2, height2; // "@2x"
};

// Twenty names, each with a twin, account for the forty records asserted below.
constexpr PictureSize kPictures[] = {
    {"VQ-LARKSPIN", 394, 722, 788, 1443},
    {"dw-quessel-classic", 394, 722, 788, 1443},
    {"dw-solvey-classic", 394, 722, 788, 1443},
    {"fluted-large", 75, 75, 151, 150},
    {"kestrom-large", 128, 128, 255, 255},
    {"knob-blk-large", 75, 75, 151, 150},
    {"knob-wht-large", 75, 75, 151, 150},
    {"left-footswitch", 84, 79, 169, 159},
    {"lg-knob-blu", 105, 104, 209, 208},
    {"lg-knob-org", 105, 104, 209, 208},
    {"lg-knob-yel", 105, 104, 209, 208},
    {"right-footswitch", 79, 84, 158, 169},
    {"small-knob", 39, 39, 78, 78},
    {"toggle-down", 50, 59, 99, 118},
    {"toggle-mid", 50, 59, 99, 118},
    {"toggle-up", 50, 59, 99, 118},
    {"vq-corduffnoise2", 394, 722, 788, 1443},
    {"vq-fenwillowjr", 394, 722, 788, 1443},
    {"vq-tidecrest", 394, 722, 788, 1443},
    {"wh-knob-large", 105, 104, 209, 208},
};

// The fields of a PNG file's header chunk that the editor relies on.
struct PngHeader {
    bool valid = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

// Returns valid only when the fixed signature is followed by a first chunk of type IHDR whose
// length field is 13. Otherwise every field stays zero.
PngHeader readPngHeader(const EmbeddedImage& image) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngHeader header;
    // The length test comes first, so the memcmp calls never read past a short record.
    if (image.length < 33 || std::memcmp(image.data, kSignature, 8) != 0 ||
        std::memcmp(image.data + 12, "IHDR", 4) != 0 || bigEndian32(image.data + 8) != 13)
        return header;
    header.valid = true;
    header.width = bigEndian32(image.data + 16);
    header.height = bigEndian32(image.data + 20);
    // Bytes 26 and 27 of the header chunk are skipped; only bit depth, colour type and interlace
    // are checked.
    header.bitDepth = image.data[24];
    header.colourType = image.data[25];
    header.interlace = image.data[28];
    return header;
}

TEST(EmbeddedImages, EveryPictureIsThereAtBothScalesAsNonInterlacedRgba) {
    ASSERT_EQ(kEmbeddedImageCount, 40);
    for (const PictureSize& picture : kPictures) {
        const std::string plain = picture.name;
        const std::string twin = plain + "@2x";
        // Each name is checked twice, once at scale 1 and once as its twin, with the matching
        // expected sizes.
        for (const auto& [name, width, height] :
             {std::tuple{plain, picture.width1, picture.height1}, std::tuple{twin, picture.width2, picture.height2}}) {
            SCOPED_TRACE(name);
            const EmbeddedImage* image = findImage(name.c_str());
            ASSERT_NE(image, nullptr);
            // The returned record must carry exactly the asked name, not just one that starts with
            // it.
            EXPECT_STREQ(image->name, name.c_str());
            const PngHeader header = readPngHeader(*image);
            ASSERT_TRUE(header.valid);
            EXPECT_EQ(header.width, static_cast<uint32_t>(width));
            EXPECT_EQ(header.height, static_cast<uint32_t>(height));
            EXPECT_EQ(header.bitDepth, 8);
            EXPECT_EQ(header.colourType, 6) << "8-bit RGBA";
            EXPECT_EQ(header.interlace, 0);
        }
    }
}

TEST(EmbeddedImages, RecordsStandInAscendingByteOrderWithEachTwinAfterItsPlainName) {
    ASSERT_EQ(kEmbeddedImageCount, 40);
    // Strictly ascending strcmp rules out duplicates and fixes byte order, in which uppercase
    // "VQ-LARKSPIN" sorts before every lowercase name.
    for (int i = 1; i < kEmbeddedImageCount; ++i)
        EXPECT_LT(std::strcmp(kEmbeddedImages[i - 1].name, kEmbeddedImages[i].name), 0) << kEmbeddedImages[i].name;
    // A twin's name extends its plain name, so the plain one sorts first. Checking each even index
    // also proves no other name falls between the pair.
    for (int i = 0; i < kEmbeddedImageCount; i += 2)
        EXPECT_EQ(std::string(kEmbeddedImages[i].name) + "@2x", kEmbeddedImages[i + 1].name);
    EXPECT_STREQ(kEmbeddedImages[0].name, "VQ-LARKSPIN");
}

// Lookup has no case folding, trimming, prefix match or extension stripping. Null and empty names
// find nothing.
TEST(EmbeddedImages, FindImageTakesOnlyTheExactName) {
    const struct {
        const char* name;
        const char* found; // null: no record
    } kCases[] = {
        {nullptr, nullptr},
        {"toggle-mid", "toggle-mid"},
        {"toggle-mid@2x", "toggle-mid@2x"},
        {"toggle-mid@3x", nullptr},
        {"TOGGLE-MID", nullptr},
        {"vq-larkspin", nullptr},
        {"toggle-mid ", nullptr},
        {"toggle-mi", nullptr},
        {"toggle-mid.png", nullptr},
        {"", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        const EmbeddedImage* image = findImage(c.name);
        if (c.found == nullptr) {
            EXPECT_EQ(image, nullptr);
        } else {
            ASSERT_NE(image, nullptr);
            EXPECT_STREQ(image->name, c.found);
        }
    }
}

// The table holds a nameless record at 0, the name "knob" twice at 1 and 2, and an empty name at
// 4. The empty name matches record 4 but not the null name at 0. A count of 3 hides "lever" at 3,
// and counts of 0 or -1 search nothing.
TEST(EmbeddedImages, LookupSkipsNamelessRecordsAndReadsOnlyTheCount) {
    static const unsigned char kBytes[] = {1, 2, 3};
    const EmbeddedImage table[] = {
        {nullptr, kBytes, 3}, {"knob", kBytes, 1}, {"knob", kBytes, 2}, {"lever", kBytes, 3}, {"", kBytes, 3}};
    const struct {
        int32_t count;
        const char* name;
        int index; // -1: none
    } kCases[] = {
        {5, "knob", 1}, // the first of two equal names, past the nameless record
        {5, "lever", 3}, {5, "", 4},       {5, "Knob", -1}, {5, nullptr, -1}, {3, "lever", -1}, // beyond the count
        {0, "knob", -1}, {-1, "knob", -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << (c.name ? c.name : "(null)"));
        const EmbeddedImage* found = findImageIn(table, c.count, c.name);
        EXPECT_EQ(found, c.index < 0 ? nullptr : &table[c.index]);
    }
    // A null table gives nothing even with a positive count.
    EXPECT_EQ(findImageIn(nullptr, 5, "knob"), nullptr);
}

// The "@2x" record is preferred when it exists and gets scale 2, so points are pixels divided by
// 2. For example, 99 x 118 pixels give 49.5 x 59 points.
TEST(LoadImage, PrefersTheSharperVariantAndScalesItToPoints) {
    const struct {
        const char* name;
        int pixelWidth, pixelHeight;
        double scale, width, height;
    } kCases[] = {
        {"toggle-mid", 99, 118, 2.0, 49.5, 59.0},
        // The variant's own name finds no "@2x@3x" or "@2x@2x" and falls back to itself.
        {"toggle-mid@2x", 99, 118, 1.0, 99.0, 118.0},
        {"knob-wht-large", 151, 150, 2.0, 75.5, 75.0},
        {"dw-solvey-classic", 788, 1443, 2.0, 394.0, 721.5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto bitmap = loadImage(c.name, false);
        ASSERT_TRUE(bitmap);
        // The returned pointer holds the only reference, so nothing else keeps the bitmap alive.
        EXPECT_EQ(bitmap->getNbReference(), 1);
        EXPECT_EQ(pixelWidth(bitmap), c.pixelWidth);
        EXPECT_EQ(pixelHeight(bitmap), c.pixelHeight);
        EXPECT_EQ(bitmap->getPlatformBitmap()->getScaleFactor(), c.scale);
        EXPECT_DOUBLE_EQ(bitmap->getWidth(), c.width);
        EXPECT_DOUBLE_EQ(bitmap->getHeight(), c.height);
    }
}

// None of these names has a record at either scale.
TEST(LoadImage, NamesWithoutAnyRecordGiveNothing) {
    for (const char* name : {"no-such-picture", "TOGGLE-MID", "toggle-mid@3x", ""})
        EXPECT_FALSE(loadImage(name, false)) << name;
    EXPECT_FALSE(loadImage(nullptr, false));
}

// Walks both bitmaps in step. The inverted access advances inside the loop and the plain one ends
// it. Partially transparent pixels are checked only for their alpha.
TEST(LoadImage, InversionTurnsEveryVisiblePixelAndLeavesTransparentOnes) {
    auto plain = loadImage("toggle-mid", false);
    auto inverted = loadImage("toggle-mid", true);
    ASSERT_TRUE(plain && inverted);
    auto plainAccess = StraightPixels::open(*plain);
    auto invertedAccess = StraightPixels::open(*inverted);
    int opaque = 0, transparent = 0;
    do {
        const CColor before = plainAccess->get();
        const CColor after = invertedAccess->get();
        ASSERT_EQ(after.alpha, before.alpha);
        if (before.alpha == 255) {
            ++opaque;
            ASSERT_EQ(after, CColor(255 - before.red, 255 - before.green, 255 - before.blue, 255));
        } else if (before.alpha == 0) {
            ++transparent;
            ASSERT_EQ(after, before);
        }
        invertedAccess->next();
    } while (plainAccess->next());
    // Both counts must be positive, so the picture really exercises both the opaque and the
    // transparent case.
    EXPECT_GT(opaque, 0);
    EXPECT_GT(transparent, 0);
}

// Each colour channel becomes 255 minus itself and alpha is kept, even at alpha 1. Only alpha 0
// leaves the whole colour untouched.
TEST(ImageBitmaps, InvertedColourKeepsAlphaAndLeavesFullyTransparentColours) {
    const struct {
        CColor in, out;
    } kCases[] = {
        {{255, 255, 255, 255}, {0, 0, 0, 255}},
        {{10, 20, 30, 128}, {245, 235, 225, 128}},
        {{0, 128, 255, 1}, {255, 127, 0, 1}},
        {{10, 20, 30, 0}, {10, 20, 30, 0}},
    };
    for (const auto& c : kCases) EXPECT_EQ(invertedColour(c.in), c.out);
}

// Memory pixels are stored unpremultiplied, so the inverted values can be compared exactly. Scale
// 2 does not change the 3 x 2 pixel count.
TEST(ImageBitmaps, InvertColoursVisitsEveryPixelOnce) {
    SharedPointer<MemoryBitmap> memory;
    auto bitmap = memoryBitmap(3, 2, 2.0, &memory);
    const CColor kIn[6] = {{255, 255, 255, 255}, {10, 20, 30, 128}, {10, 20, 30, 0},
                           {0, 0, 0, 255},       {1, 2, 3, 4},      {200, 100, 50, 255}};
    const CColor kOut[6] = {{0, 0, 0, 255},       {245, 235, 225, 128}, {10, 20, 30, 0},
                            {255, 255, 255, 255}, {254, 253, 252, 4},   {55, 155, 205, 255}};
    // Fills row by row: i = 4 goes to (1, 1).
    for (int i = 0; i < 6; ++i) memory->set(i % 3, i / 3, kIn[i]);
    ASSERT_TRUE(invertColours(*bitmap));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(memory->at(i % 3, i / 3), kOut[i]) << i;

    // A bitmap that refuses to lock makes invertColours report false and leave every pixel as it
    // was.
    memory->canLock = false;
    EXPECT_FALSE(invertColours(*bitmap));
    EXPECT_EQ(memory->at(0, 0), kOut[0]) << "left as it was";
}

TEST(ImageBitmaps, PngBytesDecodeWithTheirScaleAndInvertThroughThePlatform) {
    // PNG bytes made by the platform's own encoder from known pixels.
    const CColor kPixels[3] = {{255, 255, 255, 255}, {10, 20, 30, 128}, {0, 0, 0, 0}};
    auto source = paintedBitmap(3, 1, 1.0, [&](int x, int) { return kPixels[x]; });
    const auto png = getPlatformFactory().createBitmapMemoryPNGRepresentation(source->getPlatformBitmap());
    ASSERT_FALSE(png.empty());

    // The 3-pixel-wide picture decoded at scale 2 is 1.5 points wide.
    auto decoded = bitmapFromPng(png.data(), png.size(), 2.0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getPlatformBitmap()->getScaleFactor(), 2.0);
    EXPECT_DOUBLE_EQ(decoded->getWidth(), 1.5);
    ASSERT_TRUE(invertColours(*decoded));
    EXPECT_EQ(pixelAt(decoded, 0, 0), CColor(0, 0, 0, 255));
    EXPECT_EQ(pixelAt(decoded, 1, 0), CColor(245, 235, 225, 128));
    // The fully transparent pixel is left as it was by inversion.
    EXPECT_EQ(pixelAt(decoded, 2, 0), CColor(0, 0, 0, 0));
}

TEST(ImageBitmaps, BytesThatAreNoPictureGiveNothing) {
    // sizeof includes the terminating null, so 22 bytes are passed.
    static const unsigned char kNotPng[] = "this is not a picture";
    EXPECT_FALSE(bitmapFromPng(kNotPng, sizeof kNotPng, 1.0));
    EXPECT_FALSE(bitmapFromPng(kNotPng, 0, 1.0));
    EXPECT_FALSE(bitmapFromPng(nullptr, 10, 1.0));
    // More bytes than the platform's 32-bit count can carry are refused unread.
    EXPECT_FALSE(bitmapFromPng(kNotPng, uint64_t(1) << 32, 1.0));
}

} // namespace
