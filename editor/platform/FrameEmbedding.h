#pragma once

// Opening the editor's frame inside the host's window: one file per platform,
// FrameEmbedding_<platform>.cpp.

#include "vstgui/lib/vstguifwd.h"

namespace fxcoreplug {

// Opens `frame` as a child of the host's parent (an X11 window id carried in
// the pointer on Linux, an NSView on macOS) and makes it visible. False when
// the platform refuses.
bool openFrameInParent(VSTGUI::CFrame& frame, void* parent);

// Closes the frame (which releases its views) and takes its window out of
// the host's.
void closeFrame(VSTGUI::CFrame& frame);

} // namespace fxcoreplug
