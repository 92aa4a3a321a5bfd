#pragma once

// What the installed CLAP 1.1 headers lack: the version this plug-in
// declares, the tail extension of CLAP 1.2, and clap-wrapper's extension
// through which a plug-in tells the VST3 side about its note ports.

#include <clap/plugin.h>
#include <clap/version.h>

#include <cstdint>

// CLAP 1.2.6, declared by the entry and the descriptor.
inline constexpr clap_version_t kFxcoreClapVersion = {1, 2, 6};

// "clap.tail": the plug-in's tail in samples.
inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";

extern "C" {

typedef struct clap_plugin_tail {
    uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;

} // extern "C"

// clap-wrapper's "clap.plugin-info-as-vst3/0": the number of MIDI channels
// of a note port, and the note expressions supported (a bit mask; 0 none).
inline constexpr char CLAP_PLUGIN_AS_VST3[] = "clap.plugin-info-as-vst3/0";

extern "C" {

typedef struct clap_plugin_as_vst3 {
    uint32_t(CLAP_ABI* getNumMIDIChannels)(const clap_plugin_t* plugin, uint32_t note_port);
    uint32_t(CLAP_ABI* supportedNoteExpressions)(const clap_plugin_t* plugin);
} clap_plugin_as_vst3_t;

} // extern "C"
