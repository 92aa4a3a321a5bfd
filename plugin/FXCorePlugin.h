#pragma once

// The plug-in object: the CLAP record the host holds, and the calls the host
// and the panel editor make, wired to a few parts with private state:
//   - the emulated chip (fxcore::FXCoreCore), audio thread;
//   - the parameter store (ParameterStore): the table and the values, both
//     threads;
//   - the program selector (ProgramSelector): slots, banks and modes, their
//     texts and the custom program, main thread;
//   - the selector's audio side (ProgramApplier): resolving the selection
//     and applying its program at the program check, audio thread;
//   - what the host and the editor are shown (ParamsShown): the running
//     slot as the audio thread published it, and the parameters it shows;
//   - the switch presses and pulses (SwitchPulses), audio thread, with the
//     editor's presses handed in through an atomic mask;
//   - the panel-edit ring (SpscRing), main thread in, process or the
//     parameter flush out;
//   - the panel editor while the host has a GUI, main thread.
//
// Threads. The main thread builds and destroys the object, activates it,
// answers parameter queries and texts, loads state and makes every editor
// call; the audio thread runs `process`, `reset` and (while active) the
// parameter flush. Nothing here takes a lock: what the two share lives in
// the parts, each of which says how it is shared.

#include "ControlNames.h"
#include "EmbeddedPrograms.h"
#include "PanelPlugin.h"
#include "ParamTable.h"
#include "ParameterStore.h"
#include "ParamsShown.h"
#include "ProgramSelector.h"
#include "SpscRing.h"
#include "SwitchPulses.h"
#include "ThreadCheck.h"

#include "FXCoreCore.h"

#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fxcoreplug {

class PanelEditor;

// One queued panel edit: flags 1 gesture begin, 2 value, 4 gesture end.
struct PanelEdit {
    uint32_t paramId = 0;
    double value = 0.0;
    uint8_t flags = 0;
};

inline constexpr uint8_t kPanelEditBegin = 1;
inline constexpr uint8_t kPanelEditValue = 2;
inline constexpr uint8_t kPanelEditEnd = 4;

// How long the pedal keeps sounding after its input stops, in samples (the
// programs count samples, so the figure holds at every sample rate). The
// longest sound is ECHO's repeats at full feedback and the longest echo time:
// each round trip through the echo line takes 12514 + 1 samples and keeps
// 0.5 x 0.99902 x 1.65002 = 0.8242 of the signal at low frequencies (the dark
// repeats), 1.68 dB less. By that gain a full-scale repeat falls below one
// 16-bit step of the delay words (-90.3 dBFS) after 54 round trips (90.7 dB):
// 54 x 12515 = 675810 samples, 14.1 s at 48 kHz. The tail ends there, though
// the sound does not quite: the line keeps whole steps, so a remnant about
// one step in size can go on circulating (louder at full feedback, about
// -78 dBFS RMS after loud noise), as on the chip. The tail also covers the
// reverb (about 6 s to -60 dB at REVERB's top) and the trails fade after a
// bypass (65535 steps of 8 samples, 524280 samples).
inline constexpr uint32_t kEchoRoundTripSamples = 12515;
inline constexpr uint32_t kEchoRoundTripsBelowOneStep = 54;
inline constexpr uint32_t kTailSamples = kEchoRoundTripSamples * kEchoRoundTripsBelowOneStep;
static_assert(kTailSamples >= 524280, "the tail covers the trails fade after a bypass");

class FXCorePlugin {
public:
    // The panel-edit ring's size; it holds one record fewer.
    static constexpr size_t kPanelEditRingSize = 256;

    // Builds the plug-in on the compiled-in program table.
    explicit FXCorePlugin(const clap_host* host);
    // Builds it on another table of `count` records (tests use their own).
    FXCorePlugin(const clap_host* host, const EmbeddedProgram* table, int count);
    ~FXCorePlugin();
    FXCorePlugin(const FXCorePlugin&) = delete;
    FXCorePlugin& operator=(const FXCorePlugin&) = delete;

    // The record the host holds; first, so that the host's handle is this
    // object's address. Its callbacks (PluginClap.cpp) forward to the calls
    // below.
    clap_plugin clapPlugin;

    // ---- Lifecycle (FXCorePlugin.cpp) -------------------------------------
    // Main thread, at the host's init: binds the host's thread check.
    void init();
    const ThreadCheck& threadCheck() const { return threadCheck_; }
    bool activate(double rate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();
    // Frees replaced programs; asks the host to rescan the parameters when
    // what it is shown changed.
    void onMainThread();

    // ---- Audio (PluginProcess.cpp) ---------------------------------------
    clap_process_status process(const clap_process* process);

    // ---- Parameters (PluginParams.cpp) -----------------------------------
    uint32_t paramsCount() const;
    bool paramsInfo(uint32_t index, clap_param_info* info) const;
    bool paramsValue(uint32_t id, double* out) const;
    bool paramsValueToText(uint32_t id, double value, char* buffer, uint32_t size) const;
    bool paramsTextToValue(uint32_t id, const char* text, double* out) const;
    // Applies the host's events and hands the panel's queued edits to the
    // host; runs only while process does not.
    void paramsFlush(const clap_input_events* in, const clap_output_events* out);

    // ---- Saved state, the "FXC1" blob (PluginState.cpp) -------------------
    bool stateSave(const clap_ostream* stream) const;
    bool stateLoad(const clap_istream* stream);

    // ---- Ports and tail ----------------------------------------------------
    static bool audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info* info);
    static bool notePortsInfo(uint32_t index, bool isInput, clap_note_port_info* info);
    static uint32_t tailGet() { return kTailSamples; }

    // ---- GUI (PluginGui.cpp) -----------------------------------------------
    // The one window API offered: "x11" on Linux, "cocoa" on macOS; never
    // floating, one fixed size. On Linux the editor runs on the host's main
    // loop, so `guiCreate` also wants the host's timer and fd support.
    static const char* guiWindowApi();
    bool guiIsApiSupported(const char* api, bool floating) const;
    bool guiCreate(const char* api, bool floating);
    void guiDestroy();
    bool guiSetScale(double scale);
    bool guiGetSize(uint32_t* width, uint32_t* height) const;
    bool guiSetParent(const clap_window* window);
    bool guiShow();
    bool guiHide();
    // The host's main loop calling back (Linux): timers and watched fds.
    void guiOnTimer(clap_id timerId);
    void guiOnFd(int fd, uint32_t flags);
    // The editor while the host has a GUI, open or not; null otherwise.
    PanelEditor* panelEditor() const { return editor_.get(); }

    // ---- The panel editor's calls (main thread) -----------------------------
    double paramValue(uint32_t id) const { return params_.value(id); }
    // The running program's slot and control names, as the audio thread last
    // published them (ParamsShown): the host and the editor see one view.
    int activeSlot() const { return shown_.slot(); }
    const ControlNames& activeControlNames() const { return shown_.names(); }
    // Panel edits: stored at once, and queued for the host as gesture and
    // value events (PluginPanelEdits.cpp).
    void panelEditSetNormalized(uint32_t id, double normalized);
    void panelEditSetValue(uint32_t id, double value);
    void panelEditBegin(uint32_t id);
    void panelEditEnd(uint32_t id);
    // A panel press of switch index 0..5, from the next block.
    void triggerSwitch(int index) { switches_.trigger(index); }

    // ---- The parts, for tests, tools and benchmarks --------------------------
    ParameterStore& parameters() { return params_; }
    const ParameterStore& parameters() const { return params_; }
    ProgramSelector& programSelector() { return selector_; }
    const ProgramSelector& programSelector() const { return selector_; }
    const ProgramApplier& programApplier() const { return applier_; }
    const ParamsShown& paramsShown() const { return shown_; }
    const SwitchPulses& switchPulses() const { return switches_; }
    const fxcore::FXCoreCore& engine() const { return core_; }
    double sampleRate() const { return sampleRate_; }
    // Panel edits queued and not yet handed to the host.
    size_t queuedPanelEdits() const { return panelEdits_.size(); }

private:
    // The plug-in as its panel editor sees it (PluginGui.cpp): each call
    // forwarded to this object. A member rather than a base, so that
    // `clapPlugin` stays at the object's address.
    class EditorLink final : public PanelPlugin {
    public:
        explicit EditorLink(FXCorePlugin& owner) : plugin(owner) {}
        double paramValue(uint32_t id) const override;
        int selectedBankModeCount() const override;
        const ControlNames& activeControlNames() const override;
        void readUserDuty(float duty[2]) override;
        void panelEditBegin(uint32_t id) override;
        void panelEditSetNormalized(uint32_t id, double normalized) override;
        void panelEditSetValue(uint32_t id, double value) override;
        void panelEditEnd(uint32_t id) override;
        void triggerSwitch(int index) override;

    private:
        FXCorePlugin& plugin;
    };
    // What the frame loop takes from the parameters at a refresh point (the
    // pots go straight into the engine).
    struct EngineInputs {
        uint32_t pinBase;
        float inputGain;
        float outputGain;
        int outputPair;
    };
    void refreshEngine(EngineInputs& inputs);
    // The audio loop's stages, in the order `process` runs them
    // (PluginProcess.cpp); `Block` is one block's channels, events and
    // engine inputs.
    struct Block;
    void checkProgram();
    void startBlock(Block& block);
    void takeEventsDueAt(Block& block, uint32_t frame);
    void advanceSwitches(Block& block);
    void runEngine(const Block& block, uint32_t frame);
    void endBlock(Block& block, const clap_output_events* out);

    // Events and MIDI (PluginEvents.cpp).
    void handleEvent(const clap_event_header* event);
    void handleMidi(const clap_event_midi* event);
    // A parameter change made here (MIDI, a pulse's end): stored, and sent
    // to the host while an output list is bound.
    void emitParamChange(uint32_t id, double value);
    void startMidiPulse(int index);
    static void pushParamValueEvent(const clap_output_events* out, uint32_t id, double value);
    static void pushGestureEvent(const clap_output_events* out, uint16_t type, uint32_t id);

    // Panel edits (PluginPanelEdits.cpp).
    void queuePanelEdit(uint32_t id, double value, uint8_t flags);
    void drainPanelEdits(const clap_output_events* out);

    int framesFor(double seconds) const;

    const clap_host* const host_;
    ThreadCheck threadCheck_;                       // the host's "clap.thread-check", bound by init
    const clap_output_events* outEvents_ = nullptr; // bound inside process and flush only
    double sampleRate_ = 48000.0;
    fxcore::FXCoreCore core_;
    ParameterStore params_;
    ProgramSelector selector_; // after params_: it selects the default bank through "Program"
    ProgramApplier& applier_;  // the selector's audio side, held by the program check
    ParamsShown shown_;        // after selector_: it reads the slots' control names
    SwitchPulses switches_;
    SpscRing<PanelEdit, kPanelEditRingSize> panelEdits_; // main thread in, process or flush out
    // The panel editor while the host has a GUI, and what it sees of this
    // object; the destructor closes the editor before any member goes.
    EditorLink editorLink_{*this};
    std::unique_ptr<PanelEditor> editor_;
};

} // namespace fxcoreplug
