#pragma once

// The CLAP face of one plug-in object: the `clap_plugin` record whose
// callbacks forward to FXCorePlugin, and the extension tables it hands out.

#include <clap/plugin.h>

namespace fxcoreplug {

class FXCorePlugin;

// The record the host holds for `plugin`: the descriptor, the object as
// plugin_data, and the callbacks.
clap_plugin makeClapPlugin(FXCorePlugin* plugin);

// The plug-in's extension table for an id, or null.
const void* pluginExtension(const char* id);

} // namespace fxcoreplug
