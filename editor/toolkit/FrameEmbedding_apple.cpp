// macOS: the frame becomes a subview of the host's NSView, visible at once.

#include "FrameEmbedding.h"

#include "vstgui/lib/cframe.h"

namespace fxcoreplug {

bool connectToDisplay() { return true; }

bool openFrameInParent(VSTGUI::CFrame& frame, void* parent) {
    return frame.open(parent, VSTGUI::PlatformType::kNSView);
}

void closeFrame(VSTGUI::CFrame& frame) { frame.close(); }

} // namespace fxcoreplug
