#pragma once

// Helpers shared by the plug-in's unit tests: a plug-in built on a table of
// test programs, and one process call with the test host's buffers and lists.

#include "AudioBlock.h"
#include "FXCorePlugin.h"
#include "HostContext.h"
#include "HostEvents.h"
#include "PluginInstance.h"
#include "TestPrograms.h"

#include <memory>
#include <string>
#include <vector>

namespace fxtest {

// A plug-in whose only program is the probe (bank "probe"), activated.
struct ProbePlugin {
    explicit ProbePlugin(double rate = 48000.0, fxhost::HostContext* host = nullptr);
    ProgramTable table;
    std::unique_ptr<fxcoreplug::FXCorePlugin> plugin;
};

// A plug-in built on a table of test programs, driven through the CLAP ABI
// by the test host. `object` is the plug-in behind the ABI, for what only a
// test looks at; `instance` owns it.
struct HostedPlugin {
    explicit HostedPlugin(std::vector<ProgramTable::Entry> entries);
    // On the compiled-in programs (the pedal's own).
    HostedPlugin();
    fxhost::PluginInstance* operator->() const { return instance.get(); }

    fxhost::HostContext host;
    ProgramTable table;
    fxcoreplug::FXCorePlugin* object;
    std::unique_ptr<fxhost::PluginInstance> instance;
};

// The state saved through the CLAP state extension (empty when it fails).
std::vector<uint8_t> savedState(fxhost::PluginInstance& plugin);

// Loads a custom program as a host does, through the saved state: a blob
// that holds the program under `name` and selects the bank "(loaded)" in
// mode 0, and no other value. True when the program was installed.
bool loadCustomProgram(fxcoreplug::FXCorePlugin& plugin, const std::string& hex, const std::string& name);

// One process call of `frames` frames.
inline clap_process_status runBlock(fxcoreplug::FXCorePlugin& plugin, fxhost::AudioBlock& block, uint32_t frames,
                                    const fxhost::InputEvents* in = nullptr,
                                    const fxhost::OutputEvents* out = nullptr) {
    const clap_process p = block.process(frames, in ? in->list() : nullptr, out ? out->list() : nullptr);
    return plugin.process(&p);
}

// The engine holds the program of `slot`: its words, installed.
bool engineRuns(const fxcoreplug::FXCorePlugin& plugin, int slot);

} // namespace fxtest
