#pragma once

namespace fxcoreplug {

// Prepares the editor toolkit (VSTGUI::init) for this plug-in's own binary.
// `pluginPath` is what the host passed to the entry's init (may be null).
// One file per platform: ToolkitInit_<platform>.cpp.
void prepareToolkit(const char* pluginPath);

} // namespace fxcoreplug
