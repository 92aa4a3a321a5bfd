#pragma once

// Opening the editor's frame inside the host's window: one file per platform,
// FrameEmbedding_<platform>.cpp.

#include "vstgui/lib/vstguifwd.h"

namespace fxcoreplug {

// Makes the toolkit ready to open frames and says whether it can. Linux:
// connects VSTGUI to the X server that DISPLAY names (once; the connection
// is kept and serves every later frame) and checks that the server answers;
// false without one, where VSTGUI would crash. macOS: true.
bool connectToDisplay();

// Opens `frame` as a child of the host's parent (an X11 window id carried in
// the pointer on Linux, an NSView on macOS) and makes it visible. False when
// the platform refuses or there is no X server; the frame is then to be
// closed with closeFrame like an open one.
bool openFrameInParent(VSTGUI::CFrame& frame, void* parent);

// Closes the frame (which releases its views) and takes its window out of
// the host's.
void closeFrame(VSTGUI::CFrame& frame);

} // namespace fxcoreplug
