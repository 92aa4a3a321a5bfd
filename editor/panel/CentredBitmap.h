#pragma once

// The views' way of drawing a picture: at its own size, centred.

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/crect.h"

namespace fxcoreplug {

// Draws `bitmap` at its own size in points, centred in `area` (sticking out
// of it where it is larger), fully opaque. The context's draw mode and
// interpolation quality are left as they are.
inline void drawCentred(VSTGUI::CDrawContext& context, VSTGUI::CBitmap& bitmap, const VSTGUI::CRect& area) {
    const VSTGUI::CCoord left = area.left + (area.getWidth() - bitmap.getWidth()) / 2;
    const VSTGUI::CCoord top = area.top + (area.getHeight() - bitmap.getHeight()) / 2;
    context.drawBitmap(&bitmap, VSTGUI::CRect(left, top, left + bitmap.getWidth(), top + bitmap.getHeight()),
                       VSTGUI::CPoint(0, 0), 1.f);
}

} // namespace fxcoreplug
