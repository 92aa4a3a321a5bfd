#pragma once

// Pixel access in colours not premultiplied by alpha, on every platform,
// working on the locked pixel memory directly (no call per pixel).
//
// VSTGUI 4.13's Linux bitmaps (cairo) ignore CBitmapPixelAccess's request for
// such colours and always expose their premultiplied storage; on those the
// conversion is done here, both ways. Other platform bitmaps already answer
// the request and pass through unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"

namespace fxcoreplug {

class StraightPixels {
public:
    // Locks the bitmap's pixels, positioned on the first one (row 0, column
    // 0); nothing when the platform gives no pixel access. Releasing the
    // object commits the pixels to the bitmap.
    static std::optional<StraightPixels> open(VSTGUI::CBitmap& bitmap);

    VSTGUI::CColor get() const {
        const VSTGUI::CColor colour(current[red], current[green], current[blue], current[alpha]);
        return premultipliedStorage ? unpremultiplied(colour) : colour;
    }
    void set(VSTGUI::CColor colour) {
        if (premultipliedStorage) colour = premultiplied(colour);
        current[red] = colour.red;
        current[green] = colour.green;
        current[blue] = colour.blue;
        current[alpha] = colour.alpha;
    }
    // Writes every pixel, row after row, with colourAt(x, y): the fast way
    // to fill a whole bitmap (one loop per byte order, its state in registers).
    template <typename ColourAt>
    void fill(ColourAt&& colourAt) {
        if (red == 0 && green == 1 && blue == 2)
            fillIn<0, 1, 2, 3>(colourAt);
        else if (red == 2 && green == 1 && blue == 0)
            fillIn<2, 1, 0, 3>(colourAt);
        else if (red == 1)
            fillIn<1, 2, 3, 0>(colourAt);
        else
            fillIn<3, 2, 1, 0>(colourAt);
    }

    // Steps to the next pixel, row after row; false (staying put) after the last one.
    bool next() {
        if (column + 1 < width) {
            ++column;
            current += 4;
            return true;
        }
        if (row + 1 < height) {
            ++row;
            column = 0;
            current = address + row * bytesPerRow;
            return true;
        }
        return false;
    }
    bool setPosition(std::uint32_t x, std::uint32_t y) {
        if (x >= width || y >= height) return false;
        column = x;
        row = y;
        current = address + y * bytesPerRow + x * 4;
        return true;
    }
    std::uint32_t x() const { return column; }
    std::uint32_t y() const { return row; }
    std::uint32_t pixelsWide() const { return width; }
    std::uint32_t pixelsHigh() const { return height; }

    // Rounded to the nearest value, so that a pixel read and written back
    // unchanged keeps its stored bytes.
    static VSTGUI::CColor premultiplied(VSTGUI::CColor c) {
        const auto scale = [a = c.alpha](std::uint8_t v) { return static_cast<std::uint8_t>((v * a + 127) / 255); };
        return VSTGUI::CColor(scale(c.red), scale(c.green), scale(c.blue), c.alpha);
    }
    static VSTGUI::CColor unpremultiplied(VSTGUI::CColor c) {
        if (c.alpha == 0) return VSTGUI::CColor(0, 0, 0, 0);
        const auto scale = [a = c.alpha](std::uint8_t v) {
            const int straight = (v * 255 + a / 2) / a;
            return static_cast<std::uint8_t>(straight > 255 ? 255 : straight);
        };
        return VSTGUI::CColor(scale(c.red), scale(c.green), scale(c.blue), c.alpha);
    }

private:
    StraightPixels() = default;

    template <int redByte, int greenByte, int blueByte, int alphaByte, typename ColourAt>
    void fillIn(ColourAt& colourAt) {
        const bool premultiply = premultipliedStorage;
        std::uint8_t* const base = address;
        const std::uint32_t stride = bytesPerRow, columns = width, rows = height;
        for (std::uint32_t y = 0; y < rows; ++y) {
            std::uint8_t* pixel = base + static_cast<std::size_t>(y) * stride;
            for (std::uint32_t x = 0; x < columns; ++x, pixel += 4) {
                VSTGUI::CColor c = colourAt(x, y);
                if (premultiply && c.alpha != 255) c = premultiplied(c);
                pixel[redByte] = c.red;
                pixel[greenByte] = c.green;
                pixel[blueByte] = c.blue;
                pixel[alphaByte] = c.alpha;
            }
        }
    }

    VSTGUI::SharedPointer<VSTGUI::CBitmapPixelAccess> access; // holds the lock
    std::uint8_t* address = nullptr;
    std::uint8_t* current = nullptr;
    std::uint32_t bytesPerRow = 0;
    std::uint32_t width = 0, height = 0;
    std::uint32_t column = 0, row = 0;
    // Byte offset of each channel within a pixel.
    std::uint8_t red = 0, green = 1, blue = 2, alpha = 3;
    bool premultipliedStorage = false;
};

} // namespace fxcoreplug
