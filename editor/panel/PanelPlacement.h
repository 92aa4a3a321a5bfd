#pragma once

// Where and how large the panel's views stand on a layout's places: shared
// by the editor and the contact sheets, which draw the same views without a
// host.

#include <cmath>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cpoint.h"
#include "vstgui/lib/crect.h"

namespace fxcoreplug {

// A view of width x height centred on (x, y), in doubles: half units stay
// (an 83 x 82 footswitch at (72, 626) spans 30.5..113.5 by 585..667).
inline VSTGUI::CRect centredRect(double x, double y, double width, double height) {
    return VSTGUI::CRect(x - width / 2.0, y - height / 2.0, x + width / 2.0, y + height / 2.0);
}

// An LED's square view: room for the widest halo ring, 0.42 diameters
// beyond the lens on every side.
inline double ledViewSide(double diameter) { return static_cast<double>(std::lround(diameter * 1.9)); }

// A toggle's size: the middle picture's, each side cut to whole points;
// without that picture the knob place's size for both.
inline VSTGUI::CPoint toggleViewSize(const VSTGUI::CBitmap* middle, double placeSize) {
    if (middle == nullptr) return VSTGUI::CPoint(placeSize, placeSize);
    return VSTGUI::CPoint(std::trunc(middle->getWidth()), std::trunc(middle->getHeight()));
}

} // namespace fxcoreplug
