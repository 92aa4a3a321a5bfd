// Linux: the frame becomes an X11 child window of the host's window, served
// by the hosts' main loops (HostRunLoop). VSTGUI creates the child unmapped,
// leaving that to an XEmbed embedder; CLAP hosts embed by plain reparenting,
// so the editor maps its window itself.

#include "platform/FrameEmbedding.h"

#include "platform/HostRunLoop.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <xcb/xcb.h>

#include <cstdint>

namespace fxcoreplug {

bool openFrameInParent(VSTGUI::CFrame& frame, void* parent) {
    VSTGUI::X11::FrameConfig config;
    config.runLoop = HostRunLoop::shared();
    if (!frame.open(parent, VSTGUI::PlatformType::kX11EmbedWindowID, &config))
        return false;
    auto* window = dynamic_cast<VSTGUI::X11::IX11Frame*>(frame.getPlatformFrame());
    xcb_connection_t* connection = VSTGUI::X11::RunLoop::instance().getXcbConnection();
    if (!window || !connection)
        return false;
    xcb_map_window(connection, window->getX11WindowID());
    xcb_flush(connection);
    return true;
}

void afterFrameClose() {
    // The last frame's close ends the connection; another frame keeps it,
    // with this one's window destruction still queued.
    if (xcb_connection_t* connection = VSTGUI::X11::RunLoop::instance().getXcbConnection())
        xcb_flush(connection);
}

} // namespace fxcoreplug
