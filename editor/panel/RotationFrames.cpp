#include "RotationFrames.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>

#include "StraightPixels.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace fxcoreplug {

using namespace VSTGUI;

namespace {

// Two doubles worked on together (one SIMD register where there is one; a
// GCC and Clang extension). Every operation is the same IEEE operation on
// each of the two, so the results are those of plain double arithmetic.
using DoublePair = double __attribute__((vector_size(16)));

// One source pixel: its alpha and its red, green and blue each weighted by
// that alpha (exact integers), as the pairs (alpha, red) and (green, blue).
struct WeightedPixel {
    DoublePair alphaRed;
    DoublePair greenBlue;
};

// The source picture as the sampler reads it: its pixels once, row after
// row, in a flat array, with its size in pixels and its scale factor.
struct SourcePicture {
    std::vector<WeightedPixel> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double scaleFactor = 1.0;
};

// Nothing when the bitmap has no platform bitmap, no pixels or no pixel
// access, or runs out of pixels early.
std::optional<SourcePicture> readSource(CBitmap& source) {
    const PlatformBitmapPtr platformBitmap = source.getPlatformBitmap();
    if (!platformBitmap) return std::nullopt;
    SourcePicture picture;
    picture.width = static_cast<std::int32_t>(platformBitmap->getSize().x);
    picture.height = static_cast<std::int32_t>(platformBitmap->getSize().y);
    if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
    auto access = StraightPixels::open(source);
    if (!access) return std::nullopt;
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    picture.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Every pixel must be read: running out early fails the whole call.
        if (i > 0 && !access->next()) return std::nullopt;
        const CColor colour = access->get();
        const double a = colour.alpha;
        picture.pixels[i] = {DoublePair{a, colour.red * a}, DoublePair{colour.green * a, colour.blue * a}};
    }
    picture.scaleFactor = platformBitmap->getScaleFactor();
    return picture;
}

inline DoublePair lerp(DoublePair p, DoublePair q, DoublePair f) { return p + (q - p) * f; }

// Truncated toward zero and clamped to 0..255. The value is a weighted mean
// of bytes, so it lies within int range; clamping after truncating gives
// the same byte and compiles without branches.
inline uint8_t channelByte(double value) {
    const int truncated = static_cast<int>(value);
    return static_cast<uint8_t>(truncated < 0 ? 0 : (truncated > 255 ? 255 : truncated));
}

// Bilinear sampling of the source, copied into the pixel loop.
struct Sampler {
    const WeightedPixel* pixels;
    std::int32_t width;
    double lastX; // width - 1
    double lastY; // height - 1

    // The pixel at source point (X, Y), interpolating alpha and the
    // alpha-weighted colour and then dividing the weight out again, so that
    // a half-transparent rim keeps the knob's colour instead of darkening.
    CColor operator()(double X, double Y) const {
        // All four neighbours must lie inside, so a point on the last column
        // or row counts as outside: floor(X) >= 0 and floor(X) + 1 < width,
        // that is 0 <= X < width - 1 (and likewise Y), where floor is plain
        // truncation.
        if (!(X >= 0.0 && Y >= 0.0 && X < lastX && Y < lastY)) return CColor(0, 0, 0, 0);
        const auto fx = static_cast<std::int32_t>(X);
        const auto fy = static_cast<std::int32_t>(Y);
        const DoublePair u = {X - fx, X - fx};
        const DoublePair v = {Y - fy, Y - fy};
        const WeightedPixel* top = pixels + (static_cast<std::ptrdiff_t>(fy) * width + fx);
        const WeightedPixel* bottom = top + width;
        // Along each row first, then between the rows.
        const DoublePair alphaRed =
            lerp(lerp(top[0].alphaRed, top[1].alphaRed, u), lerp(bottom[0].alphaRed, bottom[1].alphaRed, u), v);
        const double A = alphaRed[0];
        if (!(A > 0.5)) return CColor(0, 0, 0, 0);
        const DoublePair greenBlue =
            lerp(lerp(top[0].greenBlue, top[1].greenBlue, u), lerp(bottom[0].greenBlue, bottom[1].greenBlue, u), v) /
            DoublePair{A, A};
        return CColor(channelByte(alphaRed[1] / A), channelByte(greenBlue[0]), channelByte(greenBlue[1]),
                      static_cast<uint8_t>(std::min(A, 255.0)));
    }
};

// Runs work(first, end) over 0..count in contiguous parts, one per core (at
// most eight), on worker threads and this one; returns when all are done.
template <typename Work>
void forEachInParallel(size_t count, Work&& work) {
    const size_t cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const size_t parts = std::min(cores, count);
    if (parts <= 1) {
        work(size_t{0}, count);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (size_t p = 1; p < parts; ++p)
        workers.emplace_back([&work, p, parts, count] { work(count * p / parts, count * (p + 1) / parts); });
    work(size_t{0}, count / parts);
    for (std::thread& worker : workers) worker.join();
}

// lround of a size that must come out as a positive 32-bit count; 0 when it
// would not (zero, negative, not a number or too large).
std::int32_t roundedSize(double size) {
    const double rounded = std::round(size);
    if (!(rounded >= 1.0 && rounded <= std::numeric_limits<std::int32_t>::max())) return 0;
    return static_cast<std::int32_t>(rounded);
}

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Each frame's size in pixels: the source's, or scaled so that the longer
// side measures targetSize points; a side of 0 when it cannot be made.
PixelSize frameSizeFor(const SourcePicture& source, double targetSize) {
    if (!(targetSize > 0.0)) return {source.width, source.height};
    const double k = targetSize / (std::max(source.width, source.height) / source.scaleFactor);
    return {roundedSize(source.width * k), roundedSize(source.height * k)};
}

// Where a frame's pixels come from in the source: both centres, and the
// source pixels one frame pixel spans.
struct FrameToSource {
    double sourceCentreX, sourceCentreY;
    double frameCentreX, frameCentreY;
    double stepX, stepY;
};

FrameToSource frameToSource(const SourcePicture& source, PixelSize frame) {
    return {(source.width - 1) * 0.5,
            (source.height - 1) * 0.5,
            (frame.width - 1) * 0.5,
            (frame.height - 1) * 0.5,
            static_cast<double>(source.width) / frame.width,
            static_cast<double>(source.height) / frame.height};
}

// A frame's bitmap, locked for writing, and the angle it shows.
struct PendingFrame {
    SharedPointer<CBitmap> bitmap;
    std::optional<StraightPixels> pixels;
    double sinT = 0.0;
    double cosT = 0.0;
};

// The frames' bitmaps, made and locked in order, so that a bitmap that cannot
// be made (or locked at its size) ends the list where it fails.
std::vector<PendingFrame> makeFrameBitmaps(const FrameBitmapMaker& createFrameBitmap, PixelSize size,
                                           double scaleFactor, std::int32_t frameCount, double offsetDegrees,
                                           double halfSweepDegrees) {
    std::vector<PendingFrame> frames;
    frames.reserve(static_cast<size_t>(frameCount));
    for (std::int32_t i = 0; i < frameCount; ++i) {
        PlatformBitmapPtr frameBitmap = createFrameBitmap(CPoint(size.width, size.height));
        if (!frameBitmap) break;
        frameBitmap->setScaleFactor(scaleFactor);
        auto frame = makeOwned<CBitmap>(frameBitmap);
        auto access = StraightPixels::open(*frame);
        if (!access || access->pixelsWide() != static_cast<std::uint32_t>(size.width) ||
            access->pixelsHigh() != static_cast<std::uint32_t>(size.height))
            break;
        const double t = frameCount == 1 ? 0.0 : 2.0 * (static_cast<double>(i) / (frameCount - 1)) - 1.0;
        const double theta = (t * halfSweepDegrees - offsetDegrees) * std::numbers::pi / 180.0;
        frames.push_back({frame, std::move(access), std::sin(theta), std::cos(theta)});
    }
    return frames;
}

// Per column of a frame, the source point of its pixel on the centre row
// (dy = 0): worked out once per frame; each pixel adds its row's share.
struct ColumnStarts {
    std::vector<double> x;
    std::vector<double> y;
};

// Fills one frame's pixels. Inverse mapping: each frame pixel finds where it
// comes from in the source (y points down, so a positive angle turns
// clockwise):
//   X = sourceCentreX + dx cos + dy sin,  Y = sourceCentreY - dx sin + dy cos,
// with dx and dy the pixel's distance from the frame's centre in source
// pixels, and the column terms worked out first.
void renderFrame(PendingFrame& frame, const Sampler& sample, const FrameToSource& toSource, ColumnStarts& columns) {
    const double sinT = frame.sinT;
    const double cosT = frame.cosT;
    for (size_t x = 0; x < columns.x.size(); ++x) {
        const double dx = (static_cast<std::int32_t>(x) - toSource.frameCentreX) * toSource.stepX;
        columns.x[x] = toSource.sourceCentreX + dx * cosT;
        columns.y[x] = toSource.sourceCentreY - dx * sinT;
    }
    const double* const columnXs = columns.x.data();
    const double* const columnYs = columns.y.data();
    const double frameCentreY = toSource.frameCentreY;
    const double stepY = toSource.stepY;
    frame.pixels->fill([=](std::uint32_t x, std::uint32_t y) {
        const double dy = (static_cast<double>(y) - frameCentreY) * stepY;
        return sample(columnXs[x] + dy * sinT, columnYs[x] + dy * cosT);
    });
}

// Unlocks the frames, which commits their pixels, and lists them in order.
FrameList committed(std::vector<PendingFrame>& pending) {
    FrameList frames;
    frames.reserve(pending.size());
    for (PendingFrame& frame : pending) {
        frame.pixels.reset();
        frames.push_back(frame.bitmap);
    }
    return frames;
}

} // namespace

FrameList makeRotationFrames(CBitmap* source, std::int32_t frameCount, double offsetDegrees, double halfSweepDegrees,
                             double targetSize) {
    const FrameBitmapMaker platformFactoryBitmap = [](const CPoint& size) {
        return getPlatformFactory().createBitmap(size);
    };
    return makeRotationFramesWith(platformFactoryBitmap, source, frameCount, offsetDegrees, halfSweepDegrees,
                                  targetSize);
}

FrameList makeRotationFramesWith(const FrameBitmapMaker& createFrameBitmap, CBitmap* source, std::int32_t frameCount,
                                 double offsetDegrees, double halfSweepDegrees, double targetSize) {
    if (source == nullptr || frameCount <= 0) return {};
    const std::optional<SourcePicture> picture = readSource(*source);
    if (!picture) return {};
    const PixelSize frameSize = frameSizeFor(*picture, targetSize);
    if (frameSize.width == 0 || frameSize.height == 0) return {};

    std::vector<PendingFrame> pending = makeFrameBitmaps(createFrameBitmap, frameSize, picture->scaleFactor, frameCount,
                                                         offsetDegrees, halfSweepDegrees);

    // The frames depend on nothing but the source: they are filled on all
    // cores, each frame by one worker.
    const Sampler sample{picture->pixels.data(), picture->width, static_cast<double>(picture->width - 1),
                         static_cast<double>(picture->height - 1)};
    const FrameToSource toSource = frameToSource(*picture, frameSize);
    forEachInParallel(pending.size(), [&](size_t first, size_t end) {
        ColumnStarts columns{std::vector<double>(static_cast<size_t>(frameSize.width)),
                             std::vector<double>(static_cast<size_t>(frameSize.width))};
        for (size_t i = first; i < end; ++i) renderFrame(pending[i], sample, toSource, columns);
    });

    return committed(pending);
}

} // namespace fxcoreplug
