#pragma once

namespace fxcoreplug {

// Prepares the editor toolkit (VSTGUI::init) for the binary this is built
// into: the plug-in, with `pluginPath` what the host passed to the entry's
// init (may be null), or a program of our own, with null (ToolkitSession).
// One file per platform: ToolkitInit_<platform>.cpp.
void prepareToolkit(const char* pluginPath);

} // namespace fxcoreplug
