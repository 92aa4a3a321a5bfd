#pragma once

// Turning the embedded PNG pictures into VSTGUI bitmaps.

#include <cstdint>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/vstguibase.h"

namespace fxcoreplug {

// The bitmap of an embedded picture (findImage), preferring its "@3x" and
// then its "@2x" variant and giving the bitmap the matching scale factor, so
// that its size in points is the picture's scale-1 size. With `invert` every
// visible pixel's colour is inverted. Empty for a null name, when no variant
// exists or when the bytes do not decode.
VSTGUI::SharedPointer<VSTGUI::CBitmap> loadImage(const char* name, bool invert);

// Decodes a PNG file held in memory with the platform's decoder and gives the
// bitmap `scaleFactor` pixels per point. Empty when the bytes do not decode
// (or are too many to hand to the platform as a 32-bit count).
VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmapFromPng(const unsigned char* data, std::uint64_t length,
                                                     double scaleFactor);

// The colour with red, green and blue each replaced by 255 minus its value;
// a fully transparent colour stays as it is.
constexpr VSTGUI::CColor invertedColour(VSTGUI::CColor colour) {
    if (colour.alpha == 0) return colour;
    return VSTGUI::CColor(static_cast<uint8_t>(255 - colour.red), static_cast<uint8_t>(255 - colour.green),
                          static_cast<uint8_t>(255 - colour.blue), colour.alpha);
}

// Inverts every pixel of the bitmap in place (see invertedColour), working on
// colours not premultiplied by alpha. Returns false, leaving the bitmap as it
// was, when the platform gives no pixel access.
bool invertColours(VSTGUI::CBitmap& bitmap);

} // namespace fxcoreplug
