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

// Reads the source's width x height pixels once into a flat array, row
// after row.
bool readSource(CBitmap& source, std::int32_t width, std::int32_t height, std::vector<WeightedPixel>& pixels) {
    auto access = StraightPixels::open(source);
    if (!access)
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Every pixel must be read: running out early fails the whole call.
        if (i > 0 && !access->next())
            return false;
        const CColor colour = access->get();
        const double a = colour.alpha;
        pixels[i] = {DoublePair{a, colour.red * a}, DoublePair{colour.green * a, colour.blue * a}};
    }
    return true;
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
    double lastX; // w - 1
    double lastY; // h - 1

    // The pixel at source point (X, Y), interpolating alpha and the
    // alpha-weighted colour and then dividing the weight out again, so that
    // a half-transparent rim keeps the knob's colour instead of darkening.
    CColor operator()(double X, double Y) const {
        // All four neighbours must lie inside, so a point on the last column
        // or row counts as outside: floor(X) >= 0 and floor(X) + 1 < w, that
        // is 0 <= X < w - 1 (and likewise Y), where floor is plain truncation.
        if (!(X >= 0.0 && Y >= 0.0 && X < lastX && Y < lastY))
            return CColor(0, 0, 0, 0);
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
        if (!(A > 0.5))
            return CColor(0, 0, 0, 0);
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
    for (std::thread& worker : workers)
        worker.join();
}

// lround of a size that must come out as a positive 32-bit count; 0 when it
// would not (zero, negative, not a number or too large).
std::int32_t roundedSize(double size) {
    const double rounded = std::round(size);
    if (!(rounded >= 1.0 && rounded <= std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(rounded);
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
    if (source == nullptr || frameCount <= 0)
        return {};
    const PlatformBitmapPtr sourceBitmap = source->getPlatformBitmap();
    if (!sourceBitmap)
        return {};
    const auto w = static_cast<std::int32_t>(sourceBitmap->getSize().x);
    const auto h = static_cast<std::int32_t>(sourceBitmap->getSize().y);
    if (w <= 0 || h <= 0)
        return {};
    std::vector<WeightedPixel> sourcePixels;
    if (!readSource(*source, w, h, sourcePixels))
        return {};
    const double scaleFactor = sourceBitmap->getScaleFactor();

    std::int32_t W = w;
    std::int32_t H = h;
    if (targetSize > 0.0) {
        const double k = targetSize / (std::max(w, h) / scaleFactor);
        W = roundedSize(w * k);
        H = roundedSize(h * k);
    }
    if (W == 0 || H == 0)
        return {};

    const double sx = static_cast<double>(w) / W;
    const double sy = static_cast<double>(h) / H;
    const double cxs = (w - 1) * 0.5;
    const double cys = (h - 1) * 0.5;
    const double cxd = (W - 1) * 0.5;
    const double cyd = (H - 1) * 0.5;

    // The bitmaps are made and locked here, in order, so that a bitmap that
    // cannot be made ends the list where it fails; the pixels of the frames
    // are then filled on all cores, each frame by one worker, since the
    // frames depend on nothing but the source.
    struct PendingFrame {
        SharedPointer<CBitmap> bitmap;
        std::optional<StraightPixels> pixels;
        double sinT = 0.0;
        double cosT = 0.0;
    };
    std::vector<PendingFrame> pending;
    pending.reserve(static_cast<size_t>(frameCount));
    for (std::int32_t i = 0; i < frameCount; ++i) {
        PlatformBitmapPtr frameBitmap = createFrameBitmap(CPoint(W, H));
        if (!frameBitmap)
            break;
        frameBitmap->setScaleFactor(scaleFactor);
        auto frame = makeOwned<CBitmap>(frameBitmap);
        auto access = StraightPixels::open(*frame);
        if (!access || access->pixelsWide() != static_cast<std::uint32_t>(W) ||
            access->pixelsHigh() != static_cast<std::uint32_t>(H))
            break;
        const double t = frameCount == 1 ? 0.0 : 2.0 * (static_cast<double>(i) / (frameCount - 1)) - 1.0;
        const double theta = (t * halfSweepDegrees - offsetDegrees) * std::numbers::pi / 180.0;
        pending.push_back({frame, std::move(access), std::sin(theta), std::cos(theta)});
    }

    const Sampler sample{sourcePixels.data(), w, static_cast<double>(w - 1), static_cast<double>(h - 1)};
    const auto renderFrame = [&](PendingFrame& frame, std::vector<double>& columnX, std::vector<double>& columnY) {
        const double sinT = frame.sinT;
        const double cosT = frame.cosT;
        // Inverse mapping: each output pixel finds where it comes from in the
        // source (y points down, so a positive angle turns clockwise):
        //   X = cxs + dx cos + dy sin,  Y = cys - dx sin + dy cos,
        // with the column terms worked out once per frame.
        for (std::int32_t x = 0; x < W; ++x) {
            const double dx = (x - cxd) * sx;
            columnX[static_cast<size_t>(x)] = cxs + dx * cosT;
            columnY[static_cast<size_t>(x)] = cys - dx * sinT;
        }
        const double* const columnXs = columnX.data();
        const double* const columnYs = columnY.data();
        frame.pixels->fill([=](std::uint32_t x, std::uint32_t y) {
            const double dy = (static_cast<double>(y) - cyd) * sy;
            return sample(columnXs[x] + dy * sinT, columnYs[x] + dy * cosT);
        });
    };
    forEachInParallel(pending.size(), [&](size_t first, size_t end) {
        std::vector<double> columnX(static_cast<size_t>(W));
        std::vector<double> columnY(static_cast<size_t>(W));
        for (size_t i = first; i < end; ++i)
            renderFrame(pending[i], columnX, columnY);
    });

    FrameList frames;
    frames.reserve(pending.size());
    for (PendingFrame& frame : pending) {
        frame.pixels.reset(); // commits the pixels to the frame
        frames.push_back(frame.bitmap);
    }
    return frames;
}

} // namespace fxcoreplug
