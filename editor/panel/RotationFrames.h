#pragma once

// Knob animation frames: rotated, resized copies of one knob picture, so that
// turning a knob costs one bitmap draw and no image processing.

#include <cstdint>
#include <functional>
#include <vector>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/vstguibase.h"

namespace fxcoreplug {

using FrameList = std::vector<VSTGUI::SharedPointer<VSTGUI::CBitmap>>;

// `frameCount` frames of `source` turned evenly from -halfSweepDegrees to
// +halfSweepDegrees (a positive angle turns clockwise), each less
// `offsetDegrees`; a single frame shows the angle -offsetDegrees. Each frame's
// longer side measures `targetSize` points (the source's pixel size when
// targetSize is 0 or less) and carries the source's scale factor. Empty on any
// failure before the first frame; a frame that cannot be made ends the list.
// The source is only read; no reference on it is kept.
FrameList makeRotationFrames(VSTGUI::CBitmap* source, std::int32_t frameCount, double offsetDegrees,
                             double halfSweepDegrees, double targetSize);

// makeRotationFrames with each frame's platform bitmap (a size in pixels)
// made by `createFrameBitmap`, which may give null.
using FrameBitmapMaker = std::function<VSTGUI::PlatformBitmapPtr(const VSTGUI::CPoint& sizeInPixels)>;
FrameList makeRotationFramesWith(const FrameBitmapMaker& createFrameBitmap, VSTGUI::CBitmap* source,
                                 std::int32_t frameCount, double offsetDegrees, double halfSweepDegrees,
                                 double targetSize);

} // namespace fxcoreplug
