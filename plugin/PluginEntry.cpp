// The CLAP entry, the plug-in factory and the descriptor.

#include "PluginEntry.h"

#include "FXCorePlugin.h"
#include "PluginClap.h"
#include "ToolkitInit.h"

#include "ToolkitSession.h"

#include <cstring>

namespace fxcoreplug {

namespace {

// Not const: the installed headers type the list as const char**.
const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr};

// Entry initialisations not yet matched by a deinit. `init` and `deinit`
// never overlap (the host calls them from one thread), so a plain int will do.
int s_initCount = 0;
int s_toolkitPreparations = 0;

uint32_t factoryGetPluginCount(const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* factoryGetPluginDescriptor(const clap_plugin_factory*, uint32_t index) {
    return index == 0 ? descriptor() : nullptr;
}

// A failure while the plug-in is built (memory exhausted) is reported as
// null: an exception must not reach a C host.
const clap_plugin* factoryCreatePlugin(const clap_plugin_factory*, const clap_host* host, const char* pluginId) {
    if (!pluginId || std::strcmp(pluginId, descriptor()->id) != 0) return nullptr;
    try {
        return &(new FXCorePlugin(host))->clapPlugin;
    } catch (...) {
        return nullptr;
    }
}

const clap_plugin_factory s_factory = {factoryGetPluginCount, factoryGetPluginDescriptor, factoryCreatePlugin};

} // namespace

const clap_plugin_descriptor s_descriptor = {
    kFxcoreClapVersion,
    "com.brastowe.solvey-tavrin-classic",
    "Solvey Tavrin Vozavad",
    "Brastowe",
    "https://brastowe.example/solvey-tavrin-vozavad",
    "",
    "",
    "0.1.0",
    "Solvey Tavrin Vozavad -- FXCore emulation running the pedal's own firmware",
    kFeatures,
};

const clap_plugin_descriptor* descriptor() { return &s_descriptor; }

bool fxcore_entry_init(const char* pluginPath) {
    if (s_initCount++ != 0) return true;
    silenceToolkitAssertions();
    prepareToolkit(pluginPath);
    ++s_toolkitPreparations;
    return true;
}

void fxcore_entry_deinit() {
    // The toolkit stays prepared: only the count goes down.
    if (s_initCount > 0) --s_initCount;
}

const void* fxcore_entry_get_factory(const char* factoryId) {
    if (factoryId && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0) return &s_factory;
    return nullptr;
}

int toolkitPreparationCount() { return s_toolkitPreparations; }

} // namespace fxcoreplug

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry = {
    fxcoreplug::kFxcoreClapVersion,
    fxcoreplug::fxcore_entry_init,
    fxcoreplug::fxcore_entry_deinit,
    fxcoreplug::fxcore_entry_get_factory,
};
