#pragma once

// The pedal's panel drawn with VSTGUI.

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/vstguibase.h"

namespace fxcoreplug {

class PanelEditor {
public:
    // The bitmap of an embedded picture, preferring its "@3x" and then its
    // "@2x" variant and giving the bitmap the matching scale factor, so that
    // its size in points is the picture's scale-1 size. With `invert` every
    // visible pixel's colour is inverted. Empty when no variant exists or the
    // bytes do not decode. Reads and writes no editor state.
    static VSTGUI::SharedPointer<VSTGUI::CBitmap> loadImage(const char* name, bool invert);
};

} // namespace fxcoreplug
