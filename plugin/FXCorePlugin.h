#pragma once

// The plug-in object: one emulated FXCore chip per instance, the embedded
// programs in program slots grouped into banks and modes, the parameter
// values, the panel-edit ring and the CLAP record the host holds.
//
// Threads. The main thread builds and destroys the object, activates it,
// answers parameter queries and texts, loads state and makes every editor
// call; the audio thread runs `process`, `reset` and (while active) the
// parameter flush. The two share, without a lock:
//   - `paramValues`: one relaxed atomic double per row;
//   - `activeProgram`, `rescanPending`, `customGeneration`, `triggerMask`;
//   - the panel-edit ring (single producer, single consumer);
//   - `handover`: a new custom program, a new bank and requests to apply
//     the selected program afresh (ProgramHandover.h).

#include "ControlNames.h"
#include "EmbeddedPrograms.h"
#include "ParamTable.h"
#include "ProgramHandover.h"
#include "ThreadCheck.h"

#include "FXCoreCore.h"
#include "FXCoreProgram.h"

#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fxcoreplug {

class PanelEditor;

// One queued panel edit: flags 1 gesture begin, 2 value, 4 gesture end.
struct GuiChange {
    uint32_t paramId = 0;
    double value = 0.0;
    uint8_t flags = 0;
};

inline constexpr uint8_t kGuiBegin = 1;
inline constexpr uint8_t kGuiValue = 2;
inline constexpr uint8_t kGuiEnd = 4;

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
    using Bank = ProgramBank;
    using ParamDef = fxcoreplug::ParamDef;

    // What the host is shown of one parameter beyond the fixed table: its
    // name, module and flags (hidden or not), which follow the running
    // program's control names and, for "Mode", the selected bank.
    struct ParamShown {
        std::string name;
        std::string module;
        uint32_t flags = 0;
        bool operator==(const ParamShown&) const = default;
    };

    static constexpr size_t kGuiRingSize = 256;
    static constexpr const char* kLoadedBankName = "(loaded)";

    // Builds the plug-in on the compiled-in program table.
    explicit FXCorePlugin(const clap_host* host);
    // Builds it on another table of `count` records (tests use their own).
    FXCorePlugin(const clap_host* host, const EmbeddedProgram* table, int count);
    ~FXCorePlugin();
    FXCorePlugin(const FXCorePlugin&) = delete;
    FXCorePlugin& operator=(const FXCorePlugin&) = delete;

    // ---- Program slots and banks ----------------------------------------
    std::string programName(int slot) const;
    bool loadCustomHex(const std::string& hex, const std::string& name, std::string& error);
    // A program built from Intel-HEX text under `name` (the loader starts
    // from the default presets); null with the loader's error text when it
    // fails.
    static std::unique_ptr<fxcore::FXCoreProgram> buildProgram(const std::string& hex, const std::string& name,
                                                               std::string& error);
    // Main thread. A built program into the custom slot with its texts; finds
    // or appends the bank "(loaded)" and returns its index. "Program", "Mode"
    // and the custom generation are the caller's (loadCustomHex, the state
    // load, which builds the program before it changes anything).
    int installCustom(std::unique_ptr<fxcore::FXCoreProgram> program, std::string hex, std::string name);
    int resolveProgramIndex() const;
    void applyProgramIfChanged();
    // Audio thread: the program of a slot, held safe from freeing until
    // unpinProgram; null for an empty or unknown slot. Embedded slots never
    // change after construction; the custom slot is pinned in `handover`.
    const fxcore::FXCoreProgram* pinProgram(int slot);
    void unpinProgram() { handover.releaseCustomProgram(); }
    // Asks for a main-thread callback that compares the parameter
    // information with what the host was last given (see onMainThread).
    void requestParamRescan();
    // Frees retired programs; after a requested comparison, asks the host to
    // rescan the parameter information only when it differs from what the
    // host was last given.
    void onMainThread();
    bool activate(double rate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();

    // ---- Parameters -----------------------------------------------------
    static const std::vector<ParamDef>& paramDefs();
    const ParamDef* defFor(uint32_t id) const;
    std::atomic<double>* slotFor(uint32_t id);
    double paramValue(uint32_t id) const;
    void setParamFromGui(uint32_t id, double value);
    uint32_t paramsCount() const;
    bool paramsInfo(uint32_t index, clap_param_info* info) const;
    // Row `row` as shown while `names` are the running program's and "Mode"
    // is shown or not.
    static ParamShown paramShown(int row, const ControlNames& names, bool modeShown);
    // Main thread: every row as paramsInfo shows it now, that is as the
    // program and bank the audio thread applied last show it.
    std::vector<ParamShown> paramsShown() const;
    bool paramsValue(uint32_t id, double* out) const;
    bool paramsValueToText(uint32_t id, double value, char* buffer, uint32_t size) const;
    bool paramsTextToValue(uint32_t id, const char* text, double* out) const;
    const ControlNames& activeControlNames() const;
    int modeCountFor(int bank) const;
    std::string bankName(int bank) const;

    // ---- Audio ----------------------------------------------------------
    clap_process_status process(const clap_process* process);
    void triggerSwitch(int index);

    // ---- Events and MIDI ------------------------------------------------
    void handleEvent(const clap_event_header* event);
    void handleMidi(const clap_event_midi* event);
    static uint32_t switchParamId(int index) { return switchParamIdFor(index); }
    void emitParamChange(uint32_t id, double value);
    void midiTapSwitch(int index);

    // ---- Panel edits and the parameter flush ----------------------------
    void guiSetParam(uint32_t id, double normalized);
    void guiSetParamValue(uint32_t id, double value);
    void guiBeginGesture(uint32_t id);
    void guiEndGesture(uint32_t id);
    void pushGuiChange(uint32_t id, double value, uint8_t flags);
    void drainGuiQueue(const clap_output_events* out);
    void paramsFlush(const clap_input_events* in, const clap_output_events* out);

    // ---- GUI (PluginGui.cpp) ---------------------------------------------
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
    // A left click on the open editor at a panel point; reached by no host.
    void guiClickForTesting(double x, double y);
    // The host's main loop calling back (Linux): timers and watched fds.
    void guiOnTimer(clap_id timerId);
    void guiOnFd(int fd, uint32_t flags);

    // ---- Saved state (the "FXC1" blob) ----------------------------------
    bool stateSave(const clap_ostream* stream);
    bool stateLoad(const clap_istream* stream);

    // ---- Ports and tail -------------------------------------------------
    static bool audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info* info);
    static bool notePortsInfo(uint32_t index, bool isInput, clap_note_port_info* info);
    static uint32_t tailGet() { return kTailSamples; }

    // ---- Members, in declaration order ---------------------------------
    clap_plugin clapPlugin; // first: the host's handle is this object's address
    const clap_host* const host;
    ThreadCheck threadCheck;                       // the host's "clap.thread-check", bound by init
    const clap_output_events* outEvents = nullptr; // bound inside process and flush only
    int32_t midiPulseCountdown[kSwitchCount] = {};
    fxcore::FXCoreCore core;
    std::vector<std::unique_ptr<fxcore::FXCoreProgram>> programs; // N embedded + 1 custom
    std::vector<ControlNames> controlNames;                       // parallel to programs
    std::vector<Bank> banks; // main thread's view; the audio thread reads handover.publishedBanks()
    std::atomic<int32_t> activeProgram{0};
    std::atomic<bool> rescanPending{false}; // the callback is to compare what the host was shown
    int32_t appliedProgram = -1;            // audio thread only; others call handover.requestReapply
    std::atomic<int32_t> customGeneration{0};
    int32_t appliedGeneration = 0;
    std::string customHex;
    std::string customName;
    std::vector<std::atomic<double>> paramValues; // one per row, relaxed loads and stores
    double sampleRate = 48000.0;
    std::atomic<uint32_t> triggerMask{0};
    int32_t panelPulseCountdown[kSwitchCount] = {};
    GuiChange guiRing[kGuiRingSize] = {};
    std::atomic<size_t> guiWrite{0};
    std::atomic<size_t> guiRead{0};

    // The main thread may replace the custom program (programs[N], which
    // keeps owning it), append the bank "(loaded)" to `banks` (reserved at
    // construction for every bank there can be, so it never moves) and ask
    // for the program to be applied afresh while the audio thread processes.
    ProgramHandover handover;

    // ---- What the host has been shown of the parameters -------------------
    // A host may rebuild its parameters on a rescan, and some then reset them
    // to their defaults, so a rescan is asked for only when what the host is
    // shown changes:
    //   - `infoClass`: per program slot, the first slot whose control names
    //     show the host the same parameters (built at construction, read-only
    //     after). The audio thread sums up what a program and bank show as
    //     2 x class + ("Mode" shown), and asks for the main-thread callback
    //     only when that differs from `appliedInfo`, the sum for the program
    //     and bank it published last.
    //   - `reportedParams` (main thread): per row, what the host was last
    //     given, by get_info or by being asked to rescan. The callback
    //     compares it with what paramsInfo shows now, so a change undone
    //     before the callback asks for nothing. get_info records into it,
    //     hence mutable.
    //   - `shownView`: what the host is shown, decided from one consistent
    //     view: the slot the audio thread applied last and whether the bank
    //     it resolved that slot from shows "Mode", packed into one atomic
    //     (slot x 2 + "Mode" shown) and published with every applied change.
    //     get_info and the callback read only this, never the "Program"
    //     value a state load may just have written: the host must not be
    //     shown a bank that was never applied, since going back to the
    //     applied one would then ask for nothing.
    std::vector<int32_t> infoClass;
    int32_t appliedInfo = 0; // audio thread
    std::atomic<int32_t> shownView{0};
    mutable std::vector<ParamShown> reportedParams;

    // The panel editor while the host has a GUI; destroyed first.
    std::unique_ptr<PanelEditor> editor;

private:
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
    void startBlock(Block& block);
    void takeEventsDueAt(Block& block, uint32_t frame);
    void advanceSwitches(Block& block);
    void runEngine(const Block& block, uint32_t frame);
    void endBlock(Block& block, const clap_output_events* out);
    // Main thread: the index of the first bank with that name, -1 when none.
    int findBank(const std::string& name) const;
    // The selected bank among the first `count` banks of `table`: "Program"
    // rounded and clamped to them; null when `count` is 0.
    const Bank* selectedBankOf(const Bank* table, int count) const;
    // Main thread: the selected bank of `banks`.
    const Bank* selectedBank() const { return selectedBankOf(banks.data(), int(banks.size())); }
    // Whether a bank shows "Mode": it has more than one mode.
    static bool showsMode(const Bank* bank) { return bank && bank->modes.size() >= 2; }
    // Whether two programs' control names show the host the same parameters.
    static bool showSameParams(const ControlNames& a, const ControlNames& b);
    // Audio thread: the selected slot and its bank (null without banks).
    int resolveSlot(const Bank*& bank) const;
    // What slot `slot` and bank `bank` show the host, summed up (see infoClass).
    int32_t infoSignature(int slot, const Bank* bank) const {
        return infoClass[size_t(slot)] * 2 + (showsMode(bank) ? 1 : 0);
    }
    static int32_t packView(int slot, const Bank* bank) { return int32_t(slot) * 2 + (showsMode(bank) ? 1 : 0); }
    // The control names of a slot; a default record for an unknown slot.
    const ControlNames& namesOfSlot(int slot) const;
    int customSlot() const { return int(programs.size()) - 1; }
    double rowValue(int row) const { return paramValues[size_t(row)].load(std::memory_order_relaxed); }
    void storeRow(int row, double v) { paramValues[size_t(row)].store(v, std::memory_order_relaxed); }
    // Every write of a value through an id: the clamp rule, then the store.
    // The value stored; nothing (and nothing stored) for an id the table
    // lacks or a value that is not a number.
    std::optional<double> storeParam(uint32_t id, double value);
    int framesFor(double seconds) const;
    static void pushParamValueEvent(const clap_output_events* out, uint32_t id, double value);
    static void pushGestureEvent(const clap_output_events* out, uint16_t type, uint32_t id);
};

} // namespace fxcoreplug
