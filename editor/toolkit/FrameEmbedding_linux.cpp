// Linux: the frame becomes an X11 child window of the host's window, served
// by the hosts' main loops (HostRunLoop). VSTGUI creates the child unmapped,
// leaving that to an XEmbed embedder; CLAP hosts embed by plain reparenting,
// so the editor maps its window itself, and destroys it when it closes.

#include "FrameEmbedding.h"

#include "HostRunLoop.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace fxcoreplug {

namespace {

// VSTGUI ends its X server connection when its last frame closes and makes
// a new one for the next frame. cairo remembers each connection it has drawn
// on by its address, and a new connection that lands on a freed one's
// address meets the stale record (an assertion fails in cairo's xcb
// backend): reopening an editor would abort the host. So the first
// connection is kept, by one use of VSTGUI's run loop, until the binary is
// unloaded (or the process ends).
bool s_connectionKept = false;

struct ConnectionKeeper {
    ~ConnectionKeeper() {
        // A host that still carries the run loop may be gone by now: then
        // the connection is left to the process's end.
        if (HostRunLoop::shared()->carrierCount() == 0) VSTGUI::X11::RunLoop::exit();
    }
};

void keepConnection() {
    if (s_connectionKept) return;
    // Statics go in the reverse order of their making, and the keeper's
    // farewell uses both run loops, ours and VSTGUI's: they are made first.
    const VSTGUI::SharedPointer<HostRunLoop>& runLoop = HostRunLoop::shared();
    VSTGUI::X11::RunLoop::instance();
    static ConnectionKeeper s_keeper;
    VSTGUI::X11::RunLoop::init(runLoop);
    s_connectionKept = true;
}

} // namespace

bool connectToDisplay() {
    if (!s_connectionKept) {
        // VSTGUI connects to the server that DISPLAY names and goes on with
        // a failed connection as with a working one, into a crash; so that
        // server is asked first, on a connection of our own. Ours is closed
        // only once VSTGUI's is up: an X server that loses its last client
        // resets, refusing connections meanwhile (the host's own, say).
        xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
        const bool reached = !xcb_connection_has_error(probe);
        if (reached) keepConnection();
        xcb_disconnect(probe);
        if (!reached) return false;
    }
    // The kept connection serves every frame from now on, whatever DISPLAY
    // says by then; a server that has gone shows on the next exchange.
    xcb_connection_t* connection = VSTGUI::X11::RunLoop::instance().getXcbConnection();
    if (!connection || xcb_connection_has_error(connection)) return false;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // Events that came with the reply wait in xcb's queue, where a watch on
    // the connection's fd does not see them: hand them on now.
    HostRunLoop::shared()->dispatchWaitingEvents();
    return !xcb_connection_has_error(connection);
}

bool openFrameInParent(VSTGUI::CFrame& frame, void* parent) {
    if (!connectToDisplay()) return false;
    VSTGUI::X11::FrameConfig config;
    config.runLoop = HostRunLoop::shared();
    if (!frame.open(parent, VSTGUI::PlatformType::kX11EmbedWindowID, &config)) return false;
    auto* window = dynamic_cast<VSTGUI::X11::IX11Frame*>(frame.getPlatformFrame());
    xcb_connection_t* connection = VSTGUI::X11::RunLoop::instance().getXcbConnection();
    if (!window || !connection) return false;
    xcb_map_window(connection, window->getX11WindowID());
    xcb_flush(connection);
    return true;
}

void closeFrame(VSTGUI::CFrame& frame) {
    auto* window = dynamic_cast<VSTGUI::X11::IX11Frame*>(frame.getPlatformFrame());
    const uint32_t windowId = window ? window->getX11WindowID() : 0;
    frame.close();
    xcb_connection_t* connection = VSTGUI::X11::RunLoop::instance().getXcbConnection();
    if (!connection || windowId == 0) return;
    // VSTGUI leaves its windows to the end of its connection, which is kept.
    xcb_destroy_window(connection, windowId);
    // A round trip: the window is off the screen once this returns, whatever
    // the host does with its own window next.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // Events that arrived meanwhile now wait in xcb's queue, where a watch on
    // the connection's fd does not see them: hand them on now.
    HostRunLoop::shared()->dispatchWaitingEvents();
}

} // namespace fxcoreplug
