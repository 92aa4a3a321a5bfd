#include "StraightPixels.h"

#include <cstddef>

#if LINUX
#include "vstgui/lib/platform/linux/cairobitmap.h"
#endif

namespace fxcoreplug {

using namespace VSTGUI;

namespace {

bool ignoresStraightRequest([[maybe_unused]] const IPlatformBitmap* platformBitmap) {
#if LINUX
    return dynamic_cast<const Cairo::Bitmap*>(platformBitmap) != nullptr;
#else
    return false;
#endif
}

} // namespace

std::optional<StraightPixels> StraightPixels::open(CBitmap& bitmap) {
    // A bitmap without pixels has nothing to access (and cairo's bitmap of a
    // failed decoding must not be locked at all).
    const PlatformBitmapPtr platformBitmap = bitmap.getPlatformBitmap();
    if (!platformBitmap || !(platformBitmap->getSize().x >= 1 && platformBitmap->getSize().y >= 1)) return std::nullopt;
    auto access = owned(CBitmapPixelAccess::create(&bitmap, false));
    if (!access) return std::nullopt;
    IPlatformBitmapPixelAccess* memory = access->getPlatformBitmapPixelAccess();
    StraightPixels pixels;
    pixels.address = pixels.current = memory->getAddress();
    pixels.bytesPerRow = memory->getBytesPerRow();
    pixels.width = access->getBitmapWidth();
    pixels.height = access->getBitmapHeight();
    // Channel offsets {red, green, blue, alpha} of each pixel format.
    static constexpr std::uint8_t kOffsets[4][4] = {
        {1, 2, 3, 0}, // kARGB
        {0, 1, 2, 3}, // kRGBA
        {3, 2, 1, 0}, // kABGR
        {2, 1, 0, 3}, // kBGRA
    };
    const auto format = static_cast<std::size_t>(memory->getPixelFormat());
    if (format >= 4) return std::nullopt;
    pixels.red = kOffsets[format][0];
    pixels.green = kOffsets[format][1];
    pixels.blue = kOffsets[format][2];
    pixels.alpha = kOffsets[format][3];
    pixels.premultipliedStorage = ignoresStraightRequest(platformBitmap.get());
    pixels.access = std::move(access);
    return pixels;
}

} // namespace fxcoreplug
