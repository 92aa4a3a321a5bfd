/*
 * Builds bitmaps for tests and reads them back. Memory-backed bitmaps let a test write exact
 * pixels. Platform bitmaps are painted pixel by pixel through StraightPixels. The file also draws
 * a view offscreen, compares colours within a tolerance per channel and prints recorded listener
 * calls.
 */
#include "TestSupport.h"

#include <cstdlib>

#include "StraightPixels.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace fxtest {

// When `memory` is given, it shares ownership of the platform bitmap, so a test can set and read
// pixels directly while the CBitmap stays in use.
SharedPointer<CBitmap> memoryBitmap(int width, int height, double scale, SharedPointer<MemoryBitmap>* memory) {
    auto platform = makeOwned<MemoryBitmap>(width, height, scale);
    if (memory) *memory = platform;
    return makeOwned<CBitmap>(PlatformBitmapPtr(platform));
}

// Precondition: the bitmap's platform bitmap must be a MemoryBitmap, because the cast result is
// dereferenced as it stands.
MemoryBitmap& memoryOf(CBitmap* bitmap) { return *dynamic_cast<MemoryBitmap*>(bitmap->getPlatformBitmap().get()); }

SharedPointer<CBitmap> paintedBitmap(int width, int height, double scale,
                                     const std::function<CColor(int, int)>& pixel) {
    // A null platform bitmap gives an empty pointer before any pixel is touched.
    auto platform = getPlatformFactory().createBitmap(CPoint(width, height));
    if (!platform) return {};
    // The scale is set before wrapping, so the CBitmap's point size is its pixel size divided by
    // the scale.
    platform->setScaleFactor(scale);
    auto bitmap = makeOwned<CBitmap>(platform);
    auto access = fxcoreplug::StraightPixels::open(*bitmap);
    // The do-while writes the current position before advancing, so the first pixel is painted
    // before next() is ever called.
    do {
        access->set(pixel(static_cast<int>(access->x()), static_cast<int>(access->y())));
    } while (access->next());
    return bitmap;
}

SharedPointer<CBitmap> solidBitmap(int width, int height, CColor colour, double scale) {
    return paintedBitmap(width, height, scale, [colour](int, int) { return colour; });
}

CColor pixelAt(CBitmap* bitmap, int x, int y) {
    auto access = fxcoreplug::StraightPixels::open(*bitmap);
    if (access && access->setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y))) return access->get();
    // The sentinel differs from kClear, so a missed read is not mistaken for a transparent pixel.
    return CColor{1, 2, 3, 4};
}

// Reads the platform size in pixels, not the CBitmap's points. A scale-2 picture of 99 pixels
// reports 99, not 49.5.
int pixelWidth(CBitmap* bitmap) { return static_cast<int>(bitmap->getPlatformBitmap()->getSize().x); }
int pixelHeight(CBitmap* bitmap) { return static_cast<int>(bitmap->getPlatformBitmap()->getSize().y); }

SharedPointer<COffscreenContext> drawnView(CView* view, int width, int height) {
    // Scale 1 makes one point one pixel, so tests can index the result by view coordinates.
    auto context = COffscreenContext::create(CPoint(width, height), 1.0);
    context->beginDraw();
    view->draw(context);
    context->endDraw();
    return context;
}

bool near(CColor a, CColor b, int tolerance) {
    // The uint8_t channels promote to int before subtracting, so 10 - 250 gives -240 (distance
    // 240) rather than wrapping.
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, const ListenerCall& call) {
    // Indexed by Kind, so this list must keep the enum's order: BeginEdit, Value, EndEdit.
    static const char* const kNames[] = {"begin", "value", "end"};
    return os << kNames[call.kind] << "(" << call.tag << ", " << call.value << ")";
}

} // namespace fxtest
