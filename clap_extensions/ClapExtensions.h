#pragma once

// What the installed CLAP 1.1 headers lack: the tail extension of CLAP 1.2,
// clap-wrapper's extension through which a plug-in tells the VST3 side about
// its note ports, and the host's fd watching.

#include <clap/host.h>
#include <clap/plugin.h>

#include <cstdint>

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

// "clap.posix-fd-support" (CLAP 1.1 ships timer-support.h but not this one):
// the host watches file descriptors in its main loop and calls the
// plug-in's on_fd, on the main thread, while one is ready (level-triggered).
inline constexpr char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

extern "C" {

enum {
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support {
    void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support {
    bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

} // extern "C"
