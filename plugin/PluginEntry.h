#pragma once

// The CLAP entry and the plug-in factory. `clap_entry` (declared by
// <clap/entry.h>) is the bundle's only exported symbol.

#include <clap/entry.h>
#include <clap/plugin-factory.h>

namespace fxcoreplug {

// CLAP 1.2.6, declared by the entry and the descriptor.
inline constexpr clap_version_t kFxcoreClapVersion = {1, 2, 6};

bool fxcore_entry_init(const char* pluginPath);
void fxcore_entry_deinit();
const void* fxcore_entry_get_factory(const char* factoryId);

// How many times the entry has prepared the editor toolkit (VSTGUI::init):
// once per first `init`, and again after the count fell back to 0.
int toolkitPreparationCount();

// The descriptor of the one plug-in the factory offers.
const clap_plugin_descriptor* descriptor();

} // namespace fxcoreplug
