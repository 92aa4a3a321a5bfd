#include "ImageBitmaps.h"

#include <limits>

#include "StraightPixels.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace fxcoreplug {

using namespace VSTGUI;

SharedPointer<CBitmap> bitmapFromPng(const unsigned char* data, std::uint64_t length, double scaleFactor) {
    if (data == nullptr || length > std::numeric_limits<uint32_t>::max())
        return {};
    PlatformBitmapPtr platformBitmap =
        getPlatformFactory().createBitmapFromMemory(data, static_cast<uint32_t>(length));
    // Cairo answers bytes it cannot decode with an empty bitmap (whose
    // pixels must not be locked), not with null.
    if (!platformBitmap || !(platformBitmap->getSize().x >= 1 && platformBitmap->getSize().y >= 1))
        return {};
    platformBitmap->setScaleFactor(scaleFactor);
    return makeOwned<CBitmap>(platformBitmap);
}

bool invertColours(CBitmap& bitmap) {
    auto pixels = StraightPixels::open(bitmap);
    if (!pixels)
        return false;
    do {
        const CColor colour = pixels->get();
        if (colour.alpha != 0)
            pixels->set(invertedColour(colour));
    } while (pixels->next());
    // Releasing the accessor writes the pixels back into the bitmap.
    return true;
}

} // namespace fxcoreplug
