// The `clap_plugin` callbacks and the extension tables. Each callback is a
// captureless function that finds the plug-in object through plugin_data
// and forwards to it, or answers a constant. No exception leaves a callback:
// the few calls that build strings report failure instead.

#include "PluginClap.h"

#include "ClapExtensions.h"
#include "FXCorePlugin.h"
#include "PluginEntry.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cassert>
#include <cstdio>
#include <cstring>

namespace fxcoreplug {

namespace {

// Every callback reaches its object through this cast, which holds only because makeClapPlugin
// stores an FXCorePlugin pointer in plugin_data.
FXCorePlugin* self(const clap_plugin* plugin) { return static_cast<FXCorePlugin*>(plugin->plugin_data); }

template <typename Result, typename Call>
Result guarded(Result failure, Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

// Builds without NDEBUG stop when the host makes a call on a thread the
// CLAP rules do not give it (see ThreadCheck.h). The parameter flush belongs
// to the audio thread while the plug-in is active and to the main thread
// otherwise, so either passes. get_extension may come on any thread; the
// calls that answer a constant without the plug-in are not checked.
void checkMainThread([[maybe_unused]] const clap_plugin* plugin) {
    // When NDEBUG is defined the assert disappears, and [[maybe_unused]] keeps the then-unused
    // parameter from raising a warning.
    assert(self(plugin)->threadCheck().mainThread() && "a main-thread call on another thread");
}

void checkAudioThread([[maybe_unused]] const clap_plugin* plugin) {
    assert(self(plugin)->threadCheck().audioThread() && "an audio-thread call on another thread");
}

void checkMainOrAudioThread([[maybe_unused]] const clap_plugin* plugin) {
    // This check is used by paramsFlush and tailGet, whose callers may legitimately be on either
    // thread.
    assert((self(plugin)->threadCheck().mainThread() || self(plugin)->threadCheck().audioThread()) &&
           "a call on neither the main thread nor an audio thread");
}

// ---- clap_plugin --------------------------------------------------------

// The host's extensions may be asked for from init on.
bool pluginInit(const clap_plugin* plugin) {
    // init returns nothing, so this callback always reports success to the host.
    self(plugin)->init();
    checkMainThread(plugin);
    return true;
}

void pluginDestroy(const clap_plugin* plugin) {
    // Returns before self would dereference a null record or null plugin_data.
    if (!plugin || !plugin->plugin_data) return;
    checkMainThread(plugin);
    // The host's clap_plugin is the clapPlugin member of this object, as factoryCreatePlugin
    // shows, so the record dies here too. Nothing may use plugin after this line.
    delete self(plugin);
}

bool pluginActivate(const clap_plugin* plugin, double rate, uint32_t minFrames, uint32_t maxFrames) {
    checkMainThread(plugin);
    return self(plugin)->activate(rate, minFrames, maxFrames);
}

void pluginDeactivate(const clap_plugin* plugin) {
    checkMainThread(plugin);
    self(plugin)->deactivate();
}

bool pluginStartProcessing(const clap_plugin* plugin) {
    checkAudioThread(plugin);
    // Answers true without consulting the object, and stop_processing likewise only checks the
    // thread.
    return true;
}

void pluginStopProcessing(const clap_plugin* plugin) { checkAudioThread(plugin); }

void pluginReset(const clap_plugin* plugin) {
    checkAudioThread(plugin);
    self(plugin)->reset();
}

clap_process_status pluginProcess(const clap_plugin* plugin, const clap_process* process) {
    checkAudioThread(plugin);
    self(plugin)->process(process);
    // The status is CONTINUE whatever process did, so the host keeps scheduling calls.
    return CLAP_PROCESS_CONTINUE;
}

// The plugin argument is unused because the extension tables are statics shared by every instance.
// Each table callback later finds its own object through the plugin pointer the host passes back.
const void* pluginGetExtension(const clap_plugin*, const char* id) { return pluginExtension(id); }

// The callback builds the parameter information it compares with what the
// host was shown.
void pluginOnMainThread(const clap_plugin* plugin) {
    checkMainThread(plugin);
    // An exception from onMainThread is swallowed, and the failure value is discarded because the
    // callback returns void.
    guarded(false, [&] {
        self(plugin)->onMainThread();
        return true;
    });
}

// ---- clap.audio-ports ---------------------------------------------------

uint32_t audioPortsCount(const clap_plugin*, bool) { return 1; }

// audioPortsCount says one port each way. audioPortsInfo fills only index 0 and refuses any other
// index.
bool audioPortsGet(const clap_plugin* plugin, uint32_t index, bool isInput, clap_audio_port_info* info) {
    checkMainThread(plugin);
    return FXCorePlugin::audioPortsInfo(index, isInput, info);
}

// Brace initialisation follows the member order of the CLAP struct, so reordering the names would
// put callbacks in the wrong slots. The same holds for every table below.
const clap_plugin_audio_ports s_audioPorts = {audioPortsCount, audioPortsGet};

// ---- clap.params --------------------------------------------------------

uint32_t paramsCount(const clap_plugin* plugin) {
    checkMainThread(plugin);
    return self(plugin)->paramsCount();
}

bool paramsGetInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info) {
    checkMainThread(plugin);
    return guarded(false, [&] { return self(plugin)->paramsInfo(index, info); });
}

bool paramsGetValue(const clap_plugin* plugin, clap_id id, double* out) {
    checkMainThread(plugin);
    return self(plugin)->paramsValue(id, out);
}

bool paramsValueToText(const clap_plugin* plugin, clap_id id, double value, char* buffer, uint32_t size) {
    checkMainThread(plugin);
    return guarded(false, [&] { return self(plugin)->paramsValueToText(id, value, buffer, size); });
}

bool paramsTextToValue(const clap_plugin* plugin, clap_id id, const char* text, double* out) {
    checkMainThread(plugin);
    return guarded(false, [&] { return self(plugin)->paramsTextToValue(id, text, out); });
}

void paramsFlush(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out) {
    // The flush may come from the audio thread while active or from the main thread otherwise, so
    // either passes.
    checkMainOrAudioThread(plugin);
    self(plugin)->paramsFlush(in, out);
}

const clap_plugin_params s_params = {paramsCount,       paramsGetInfo,     paramsGetValue,
                                     paramsValueToText, paramsTextToValue, paramsFlush};

// ---- clap.state ---------------------------------------------------------

bool stateSave(const clap_plugin* plugin, const clap_ostream* stream) {
    checkMainThread(plugin);
    return guarded(false, [&] { return self(plugin)->stateSave(stream); });
}

bool stateLoad(const clap_plugin* plugin, const clap_istream* stream) {
    checkMainThread(plugin);
    return guarded(false, [&] { return self(plugin)->stateLoad(stream); });
}

const clap_plugin_state s_state = {stateSave, stateLoad};

// ---- clap.tail ----------------------------------------------------------

uint32_t tailGet(const clap_plugin* plugin) {
    checkMainOrAudioThread(plugin);
    // The tail length comes from a static member and does not depend on the instance.
    return FXCorePlugin::tailGet();
}

const clap_plugin_tail s_tail = {tailGet};

// ---- clap.note-ports ----------------------------------------------------

uint32_t notePortsCount(const clap_plugin*, bool isInput) { return isInput ? 1 : 0; }

// notePortsCount reports one input and no output, matching notePortsInfo, which accepts only input
// index 0.
bool notePortsGet(const clap_plugin* plugin, uint32_t index, bool isInput, clap_note_port_info* info) {
    checkMainThread(plugin);
    return FXCorePlugin::notePortsInfo(index, isInput, info);
}

const clap_plugin_note_ports s_notePorts = {notePortsCount, notePortsGet};

// ---- clap.plugin-info-as-vst3/0 -----------------------------------------

uint32_t asVst3MidiChannels(const clap_plugin*, uint32_t) { return 1; }

// Reports no note expressions to a VST3 wrapper, next to the single MIDI channel above.
uint32_t asVst3NoteExpressions(const clap_plugin*) { return 0; }

const clap_plugin_as_vst3 s_asVst3 = {asVst3MidiChannels, asVst3NoteExpressions};

// ---- clap.gui -----------------------------------------------------------

bool guiIsApiSupported(const clap_plugin* plugin, const char* api, bool floating) {
    checkMainThread(plugin);
    return self(plugin)->guiIsApiSupported(api, floating);
}

bool guiGetPreferredApi(const clap_plugin*, const char** api, bool* floating) {
    // Either out-pointer may be null and is then left alone. The answer is true in both cases,
    // naming the platform's window API and a non-floating window.
    if (api) *api = FXCorePlugin::guiWindowApi();
    if (floating) *floating = false;
    return true;
}

bool guiCreate(const clap_plugin* plugin, const char* api, bool floating) {
    checkMainThread(plugin);
    // Building the editor may throw, for example when memory is exhausted, and that becomes false
    // for the host.
    return guarded(false, [&] { return self(plugin)->guiCreate(api, floating); });
}

void guiDestroy(const clap_plugin* plugin) {
    checkMainThread(plugin);
    guarded(false, [&] {
        self(plugin)->guiDestroy();
        return true;
    });
}

bool guiSetScale(const clap_plugin* plugin, double scale) {
    checkMainThread(plugin);
    return self(plugin)->guiSetScale(scale);
}

bool guiGetSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height) {
    checkMainThread(plugin);
    return self(plugin)->guiGetSize(width, height);
}

// The editor has a fixed size. can_resize, resize hints and set_size all refuse, while adjust_size
// hands back the current size.
bool guiCanResize(const clap_plugin*) { return false; }

bool guiGetResizeHints(const clap_plugin*, clap_gui_resize_hints*) { return false; }

// The proposed size gives way to the fixed one.
bool guiAdjustSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height) {
    checkMainThread(plugin);
    return self(plugin)->guiGetSize(width, height);
}

bool guiSetSize(const clap_plugin*, uint32_t, uint32_t) { return false; }

bool guiSetParent(const clap_plugin* plugin, const clap_window* window) {
    checkMainThread(plugin);
    return guarded(false, [&] { return self(plugin)->guiSetParent(window); });
}

// Transient windows and title suggestions are ignored; only embedded, non-floating windows are
// supported.
bool guiSetTransient(const clap_plugin*, const clap_window*) { return false; }

void guiSuggestTitle(const clap_plugin*, const char*) {}

bool guiShow(const clap_plugin* plugin) {
    checkMainThread(plugin);
    return self(plugin)->guiShow();
}

bool guiHide(const clap_plugin* plugin) {
    checkMainThread(plugin);
    return self(plugin)->guiHide();
}

// Fifteen callbacks in the member order of clap_plugin_gui.
const clap_plugin_gui s_gui = {guiIsApiSupported, guiGetPreferredApi, guiCreate,         guiDestroy,    guiSetScale,
                               guiGetSize,        guiCanResize,       guiGetResizeHints, guiAdjustSize, guiSetSize,
                               guiSetParent,      guiSetTransient,    guiSuggestTitle,   guiShow,       guiHide};

#if !defined(__APPLE__)
// ---- clap.timer-support and clap.posix-fd-support (Linux) ----------------
// The editor's toolkit runs on the host's main loop through these: its
// drawing and event handling happen inside them.

void timerSupportOnTimer(const clap_plugin* plugin, clap_id timerId) {
    // Any exception from the editor's timer work is swallowed, so one bad tick cannot end the
    // host's main loop.
    checkMainThread(plugin);
    guarded(false, [&] {
        self(plugin)->guiOnTimer(timerId);
        return true;
    });
}

const clap_plugin_timer_support s_timerSupport = {timerSupportOnTimer};

void posixFdSupportOnFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags) {
    checkMainThread(plugin);
    guarded(false, [&] {
        // The descriptor and flags go unchanged to the shared run loop, which routes them by this
        // instance's clapPlugin.
        self(plugin)->guiOnFd(fd, flags);
        return true;
    });
}

const clap_plugin_posix_fd_support s_posixFdSupport = {posixFdSupportOnFd};
#endif

} // namespace

clap_plugin makeClapPlugin(FXCorePlugin* plugin) {
    // Value initialisation leaves every member not assigned below null or zero.
    clap_plugin record{};
    // descriptor() returns the address of a static, so desc stays valid in every copy of the
    // returned record.
    record.desc = descriptor();
    record.plugin_data = plugin;
    record.init = pluginInit;
    record.destroy = pluginDestroy;
    record.activate = pluginActivate;
    record.deactivate = pluginDeactivate;
    record.start_processing = pluginStartProcessing;
    record.stop_processing = pluginStopProcessing;
    record.reset = pluginReset;
    record.process = pluginProcess;
    record.get_extension = pluginGetExtension;
    record.on_main_thread = pluginOnMainThread;
    return record;
}

// The ids are tried in a fixed order.
const void* pluginExtension(const char* id) {
    // A null id gives null before strcmp could read through it.
    if (!id) return nullptr;
    // Ids must match exactly. Any id not listed, including any version-suffixed variant, falls
    // through to null.
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &s_audioPorts;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &s_params;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &s_state;
    if (std::strcmp(id, CLAP_EXT_TAIL) == 0) return &s_tail;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &s_gui;
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &s_notePorts;
    if (std::strcmp(id, CLAP_PLUGIN_AS_VST3) == 0) return &s_asVst3;
#if !defined(__APPLE__)
    // The timer and file-descriptor tables are offered only on non-Apple builds, where the editor
    // toolkit runs on the host's loop.
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &s_timerSupport;
    if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &s_posixFdSupport;
#endif
    return nullptr;
}

bool FXCorePlugin::audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info* info) {
    // For example, index 0 with isInput true gives id 0 named Input, and with isInput false gives
    // id 1 named Output. Index 1 returns false and leaves info untouched.
    if (index != 0 || !info) return false;
    info->id = isInput ? 0 : 1;
    // snprintf bounded by sizeof(info->name) truncates a long name and always terminates it.
    std::snprintf(info->name, sizeof(info->name), "%s", isInput ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    // Two channels, matching CLAP_PORT_STEREO on the next line.
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // CLAP_INVALID_ID declares no in-place pairing, so the input and output buffers are not
    // offered as shared.
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

bool FXCorePlugin::notePortsInfo(uint32_t index, bool isInput, clap_note_port_info* info) {
    // Output requests and any index but 0 are refused, matching notePortsCount.
    if (index != 0 || !isInput || !info) return false;
    info->id = 0;
    // MIDI is both the only supported dialect and the preferred one, which handleMidi's
    // control-change map relies on.
    info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
    std::snprintf(info->name, sizeof(info->name), "%s", "MIDI Control");
    return true;
}

} // namespace fxcoreplug
