/*
 * Opens an XCB connection and a top-level window for a plug-in editor to embed into, and records
 * the screen's pixel layout when it opens. capture reads the window back into an Image, which
 * encodePng turns into PNG bytes through cairo. Every other method uses the connection and window
 * that open sets up, and the destructor destroys the window and disconnects. Server replies are
 * held by Freed, which frees them when it goes out of scope.
 */
#include "X11Window.h"

#include <cairo.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace fxhost {

namespace {

// XCB allocates each reply with malloc and leaves freeing it to the caller; a null reply from a
// failed request is fine, since free of null does nothing.
template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Scales the bits under `mask` to 0..255: mask 0x00ff0000 with pixel 0x00804020 gives value 0x80
// over max 0xff, so 128; a full 5-bit field gives 31*255/31 = 255.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const uint32_t max = mask >> std::countr_zero(mask);
    return uint8_t(value * 255u / max);
}

std::string notSet() { return "DISPLAY is not set: there is no X server to show a window on"; }

std::string unreachable(const char* display) { return std::string("no X server can be reached at DISPLAY=") + display; }

} // namespace

bool Image::encodePng(std::string& png, std::string& error) const {
    // RGB24 keeps each pixel in a 32-bit word with the top byte unused, so the loop writes red,
    // green and blue at bits 16, 8 and 0.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = std::string("the picture could not be made: ") + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return false;
    }
    // Flushing before writing the data and marking it dirty afterwards are cairo's rules for
    // direct pixel access.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb p = at(x, y);
            row[x] = (uint32_t(p.red) << 16) | (uint32_t(p.green) << 8) | p.blue;
        }
    }
    cairo_surface_mark_dirty(surface);
    std::string bytes;
    // cairo hands over the encoded PNG in chunks; they collect in `bytes`, which replaces `png`
    // only on success, so a failed encode leaves the caller's string untouched.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &bytes);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("the picture could not be encoded as PNG: ") + cairo_status_to_string(status);
        return false;
    }
    png = std::move(bytes);
    return true;
}

std::string X11Window::displayProblem() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return notSet();
    // xcb_connect returns a connection object even when it fails, so it is always disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached ? "" : unreachable(display);
}

std::unique_ptr<X11Window> X11Window::open(uint32_t width, uint32_t height, std::string& error) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = notSet();
        return nullptr;
    }
    std::unique_ptr<X11Window> w(new X11Window);
    int screenNumber = 0;
    // xcb_connect reads DISPLAY itself and reports the screen it names, e.g. 1 for :0.1.
    w->connection_ = xcb_connect(nullptr, &screenNumber);
    // On failure w still holds the connection, so its destructor disconnects it.
    if (xcb_connection_has_error(w->connection_)) {
        error = unreachable(display);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(w->connection_);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;

    // How the server lays out the window's pixels.
    w->lsbFirst_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // capture decodes only 32 bits per pixel, taken from the pixmap format that matches the root
    // depth.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats))
        if (formats.data->depth == screen->root_depth) w->bitsPerPixel_ = formats.data->bits_per_pixel;
    // The masks come from the root visual, which the window is created with, so capture can pick
    // each channel out of a pixel.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id != screen->root_visual) continue;
            w->redMask_ = visuals.data->red_mask;
            w->greenMask_ = visuals.data->green_mask;
            w->blueMask_ = visuals.data->blue_mask;
        }
    }

    w->width_ = width;
    w->height_ = height;
    w->window_ = xcb_generate_id(w->connection_);
    const uint32_t values[] = {screen->black_pixel, XCB_BACKING_STORE_ALWAYS};
    // The size is cut to 16 bits, which is what the protocol carries.
    xcb_create_window(w->connection_, XCB_COPY_FROM_PARENT, w->window_, screen->root, 0, 0, uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(w->connection_, w->window_);
    // A round trip: the window exists and is mapped once this returns.
    Freed<xcb_get_input_focus_reply_t> sync{
        xcb_get_input_focus_reply(w->connection_, xcb_get_input_focus(w->connection_), nullptr)};
    return w;
}

X11Window::~X11Window() {
    if (!connection_) return;
    if (window_ != 0) xcb_destroy_window(connection_, window_);
    // Flushing sends the destroy request to the server before the connection closes.
    xcb_flush(connection_);
    xcb_disconnect(connection_);
}

clap_window X11Window::clapWindow() const {
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = window_;
    return window;
}

std::vector<uint32_t> X11Window::children() const {
    Freed<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr)};
    // A failed query gives an empty list, the same as a window with no children.
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.reply);
    return std::vector<uint32_t>(first, first + xcb_query_tree_children_length(tree.reply));
}

bool X11Window::isMapped(uint32_t window) const {
    Freed<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr)};
    // Viewable and unviewable both count as mapped; a failed query counts as unmapped.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

std::optional<Image> X11Window::capture(std::string* error) const {
    const auto fail = [&](const char* text) -> std::optional<Image> {
        if (error) *error = text;
        return std::nullopt;
    };
    // Each pixel is copied below as a little-endian 32-bit word, so no other layout can be
    // decoded.
    if (bitsPerPixel_ != 32 || !lsbFirst_) return fail("the display's pixels are not 32-bit little-endian");
    // Z_PIXMAP with plane mask ~0 asks for every bit of every pixel in the whole window.
    Freed<xcb_get_image_reply_t> reply{xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0, uint16_t(width_), uint16_t(height_), ~0u),
        nullptr)};
    if (!reply) return fail("the X server refused to read the window back");
    const uint8_t* data = xcb_get_image_data(reply.reply);
    // Four bytes per pixel are needed: a 100x50 window needs at least 20000 bytes.
    if (size_t(xcb_get_image_data_length(reply.reply)) < size_t(width_) * height_ * 4)
        return fail("the X server gave fewer pixels than asked for");

    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(size_t(width_) * height_);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, data + i * 4, 4); // little-endian host and image
        image.pixels[i] = Rgb{channel(pixel, redMask_), channel(pixel, greenMask_), channel(pixel, blueMask_)};
    }
    return image;
}

} // namespace fxhost
