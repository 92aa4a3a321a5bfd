/*
 * Finds an embedded picture by trying the name with "@3x", then "@2x", then no suffix, decodes the
 * first one found at that suffix's scale factor, and can invert its visible pixels. loadImage
 * feeds bitmapFromPng's result to invertColours. A variant that exists but fails to decode ends
 * the search empty; the smaller variants are not tried.
 */
#include "ImageBitmaps.h"

#include <limits>
#include <string>

#include "EmbeddedImages.h"
#include "StraightPixels.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace fxcoreplug {

using namespace VSTGUI;

namespace {

struct ScaleVariant {
    const char* suffix;
    double scaleFactor;
};

// Sharpest first.
constexpr ScaleVariant kScaleVariants[] = {{"@3x", 3.0}, {"@2x", 2.0}, {"", 1.0}};

} // namespace

SharedPointer<CBitmap> loadImage(const char* name, bool invert) {
    if (name == nullptr) return {};
    for (const ScaleVariant& variant : kScaleVariants) {
        const std::string variantName = std::string(name) + variant.suffix;
        const EmbeddedImage* image = findImage(variantName.c_str());
        if (image == nullptr) continue;
        SharedPointer<CBitmap> bitmap = bitmapFromPng(image->data, image->length, variant.scaleFactor);
        // If inversion gets no pixel access, the bitmap is still returned, uninverted.
        if (bitmap && invert) invertColours(*bitmap);
        return bitmap;
    }
    return {};
}

SharedPointer<CBitmap> bitmapFromPng(const unsigned char* data, std::uint64_t length, double scaleFactor) {
    // Null data, or a length above 4294967295, yields an empty bitmap.
    if (data == nullptr || length > std::numeric_limits<uint32_t>::max()) return {};
    PlatformBitmapPtr platformBitmap = getPlatformFactory().createBitmapFromMemory(data, static_cast<uint32_t>(length));
    // Cairo answers bytes it cannot decode with an empty bitmap (whose
    // pixels must not be locked), not with null.
    if (!platformBitmap || !(platformBitmap->getSize().x >= 1 && platformBitmap->getSize().y >= 1)) return {};
    platformBitmap->setScaleFactor(scaleFactor);
    return makeOwned<CBitmap>(platformBitmap);
}

bool invertColours(CBitmap& bitmap) {
    auto pixels = StraightPixels::open(bitmap);
    if (!pixels) return false;
    do {
        const CColor colour = pixels->get();
        if (colour.alpha != 0) pixels->set(invertedColour(colour));
    } while (pixels->next());
    // Releasing the accessor writes the pixels back into the bitmap.
    return true;
}

} // namespace fxcoreplug
