#pragma once

// A host's editor window for the "x11" window API: a top-level X11 window on
// the X server that $DISPLAY names, into which a plug-in embeds its GUI, and
// what the window shows read back as pixels (child windows included).

#include <clap/ext/gui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace fxhost {

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Pixels read from a window, row after row.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Rgb> pixels;

    Rgb at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
    // The picture as the bytes of a PNG file, for the caller to write by its
    // own rules; false with an error text when it cannot be encoded.
    bool encodePng(std::string& png, std::string& error) const;
};

class X11Window {
public:
    // Why no window can be opened on $DISPLAY (it is not set, or no X server
    // answers there); empty when one can. Connects and disconnects: an X
    // server that resets when its last client goes may then be resetting.
    static std::string displayProblem();
    // Opens a connection to $DISPLAY and maps a window of the given size
    // there, at the screen's top-left corner. Null with an error text when
    // there is no display.
    static std::unique_ptr<X11Window> open(uint32_t width, uint32_t height, std::string& error);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    uint32_t id() const { return window_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // The window as a plug-in's set_parent takes it.
    clap_window clapWindow() const;

    // The windows embedded in this one (its direct children).
    std::vector<uint32_t> children() const;
    // Whether a window is mapped (shown when its parents are).
    bool isMapped(uint32_t window) const;

    // What the window shows now, also where other windows cover it (the
    // window asks for backing store, which Xvfb and Xorg keep while it is
    // mapped); nothing (with an error text) when the server refuses or uses
    // a pixel format this reader does not know.
    std::optional<Image> capture(std::string* error = nullptr) const;

private:
    X11Window() = default;

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
    uint8_t bitsPerPixel_ = 0;
    bool lsbFirst_ = true;
};

} // namespace fxhost
