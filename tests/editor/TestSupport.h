#pragma once

// Helpers for drawing views offscreen and reading pixels back.

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cbuttonstate.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/coffscreencontext.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/platform/iplatformbitmap.h"

namespace VSTGUI {
inline void PrintTo(const CColor& c, std::ostream* os) {
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
} // namespace VSTGUI

namespace fxtest {

using namespace VSTGUI;

inline constexpr CColor kClear{0, 0, 0, 0};

// A platform bitmap over a plain RGBA buffer, colours not premultiplied: what
// is written is read back exactly, whatever the alpha. Platform drawing does
// not know it; it serves the pixel arithmetic.
class MemoryBitmap : public IPlatformBitmap {
public:
    MemoryBitmap(int width, int height, double scale = 1.0, bool lockable = true)
        : size(width, height), scaleFactor(scale), canLock(lockable), format(IPlatformBitmapPixelAccess::kRGBA),
          pixels(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * 4) {}

    const CPoint& getSize() const override { return size; }
    SharedPointer<IPlatformBitmapPixelAccess> lockPixels(bool) override;
    void setScaleFactor(double factor) override { scaleFactor = factor; }
    double getScaleFactor() const override { return scaleFactor; }

    CColor at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4];
        return CColor(p[0], p[1], p[2], p[3]);
    }
    void set(int x, int y, CColor c) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4];
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        p[3] = c.alpha;
    }

    CPoint size;
    double scaleFactor;
    bool canLock;
    IPlatformBitmapPixelAccess::PixelFormat format; // byte order of `pixels`; at() and set() assume kRGBA
    std::vector<uint8_t> pixels;
};

class MemoryPixelAccess : public IPlatformBitmapPixelAccess {
public:
    MemoryPixelAccess(uint8_t* address, uint32_t bytesPerRow, PixelFormat format)
        : address(address), bytesPerRow(bytesPerRow), format(format) {}
    uint8_t* getAddress() const override { return address; }
    uint32_t getBytesPerRow() const override { return bytesPerRow; }
    PixelFormat getPixelFormat() const override { return format; }

private:
    uint8_t* address;
    uint32_t bytesPerRow;
    PixelFormat format;
};

inline SharedPointer<IPlatformBitmapPixelAccess> MemoryBitmap::lockPixels(bool) {
    if (!canLock) return nullptr;
    return makeOwned<MemoryPixelAccess>(pixels.data(), static_cast<uint32_t>(size.x) * 4, format);
}

// A CBitmap over a new MemoryBitmap; `memory` receives the platform bitmap.
SharedPointer<CBitmap> memoryBitmap(int width, int height, double scale = 1.0,
                                    SharedPointer<MemoryBitmap>* memory = nullptr);
// The MemoryBitmap behind a CBitmap made by memoryBitmap or a MemoryBitmap maker.
MemoryBitmap& memoryOf(CBitmap* bitmap);

// A platform (cairo) bitmap of `width` x `height` pixels filled with one colour.
SharedPointer<CBitmap> solidBitmap(int width, int height, CColor colour, double scale = 1.0);
// A platform bitmap whose pixels come from `pixel` (x, y) -> colour.
SharedPointer<CBitmap> paintedBitmap(int width, int height, double scale, const std::function<CColor(int, int)>& pixel);

// One pixel of a bitmap, not premultiplied ((1, 2, 3, 4) outside it).
CColor pixelAt(CBitmap* bitmap, int x, int y);
int pixelWidth(CBitmap* bitmap);
int pixelHeight(CBitmap* bitmap);

// Draws the view into a new transparent scale-1 context of `width` x
// `height` points and returns the context (its bitmap holds the result).
SharedPointer<COffscreenContext> drawnView(CView* view, int width, int height);

// The 32-bit number stored at p with its most significant byte first, as in
// a PNG file's header.
inline uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Mouse-button states of a press, and whether the panel's views take it: the
// left button alone, whatever modifier keys or double click come with it.
struct ButtonCase {
    int32_t buttons;
    bool leftAlone;
};
inline constexpr ButtonCase kButtonCases[] = {
    {kLButton, true},
    {kLButton | kShift, true},
    {kLButton | kControl, true},
    {kLButton | kAlt, true},
    {kLButton | kApple, true},
    {kLButton | kDoubleClick, true},
    {kLButton | kShift | kControl | kAlt, true},
    {kRButton, false},
    {kMButton, false},
    {kButton4, false},
    {kButton5, false},
    {kLButton | kRButton, false},
    {kLButton | kMButton, false},
    {kLButton | kButton5, false},
    {0, false},
};

// True when every channel differs by at most `tolerance`.
bool near(CColor a, CColor b, int tolerance);

// Records every listener call, in order.
struct ListenerCall {
    enum Kind { BeginEdit, Value, EndEdit } kind;
    int32_t tag;
    float value;
    bool operator==(const ListenerCall& other) const {
        return kind == other.kind && tag == other.tag && value == other.value;
    }
};
std::ostream& operator<<(std::ostream& os, const ListenerCall& call);

class RecordingListener : public IControlListener {
public:
    void valueChanged(CControl* control) override {
        calls.push_back({ListenerCall::Value, control->getTag(), control->getValue()});
    }
    void controlBeginEdit(CControl* control) override {
        calls.push_back({ListenerCall::BeginEdit, control->getTag(), control->getValue()});
    }
    void controlEndEdit(CControl* control) override {
        calls.push_back({ListenerCall::EndEdit, control->getTag(), control->getValue()});
    }
    std::vector<ListenerCall> calls;
};

inline ListenerCall begin(int32_t tag, float value) { return {ListenerCall::BeginEdit, tag, value}; }
inline ListenerCall value(int32_t tag, float value) { return {ListenerCall::Value, tag, value}; }
inline ListenerCall end(int32_t tag, float value) { return {ListenerCall::EndEdit, tag, value}; }

} // namespace fxtest
