/*
 * Helpers that build plug-ins on test program tables, save state, load a custom program the way a
 * host does, and check what the engine holds. Members are initialised in declaration order, so
 * each table is built before the plug-in that receives pointers to its records.
 */
#include "PluginTestSupport.h"

#include "MemoryStreams.h"
#include "StateBlob.h"

#include <algorithm>

namespace fxtest {

ProbePlugin::ProbePlugin(double rate, fxhost::HostContext* host)
    : table({{"probe", probeHex(), ""}}), plugin(std::make_unique<fxcoreplug::FXCorePlugin>(
                                              host ? host->clapHost() : nullptr, table.records(), table.count())) {
    plugin->activate(rate, 1, 4096);
}

// host is declared before object, so host.clapHost() is valid here; the raw object is handed to
// instance through adopt.
HostedPlugin::HostedPlugin(std::vector<ProgramTable::Entry> entries)
    : table(std::move(entries)), object(new fxcoreplug::FXCorePlugin(host.clapHost(), table.records(), table.count())),
      instance(fxhost::PluginInstance::adopt(host, &object->clapPlugin)) {}

HostedPlugin::HostedPlugin()
    : table({}), object(new fxcoreplug::FXCorePlugin(host.clapHost())),
      instance(fxhost::PluginInstance::adopt(host, &object->clapPlugin)) {}

std::vector<uint8_t> savedState(fxhost::PluginInstance& plugin) {
    fxhost::MemoryOStream out;
    if (!plugin.saveState(out)) return {};
    return out.bytes;
}

// The load counts only when stateLoad succeeds and the selector then holds exactly this HEX and
// name.
bool loadCustomProgram(fxcoreplug::FXCorePlugin& plugin, const std::string& hex, const std::string& name) {
    const StateBlob blob =
        StateBlob::make(2, {{fxcoreplug::kParamMode, 0.0}}, name, hex, fxcoreplug::ProgramSelector::kLoadedBankName);
    fxhost::MemoryIStream in(blob.data());
    const fxcoreplug::ProgramSelector& programs = plugin.programSelector();
    return plugin.stateLoad(in.stream()) && programs.customHex() == hex && programs.customName() == name;
}

// An empty slot or an engine with no loaded program gives false; the lengths must match before the
// word-by-word comparison.
bool engineRuns(const fxcoreplug::FXCorePlugin& plugin, int slot) {
    const auto& program = plugin.programSelector().program(size_t(slot));
    if (!program || !plugin.engine().programLoaded || size_t(plugin.engine().programLength) != program->words.size())
        return false;
    return std::equal(program->words.begin(), program->words.end(), plugin.engine().program);
}

} // namespace fxtest
