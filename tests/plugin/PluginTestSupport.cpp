#include "PluginTestSupport.h"

#include <algorithm>

namespace fxtest {

ProbePlugin::ProbePlugin(double rate, fxhost::HostContext* host)
    : table({{"probe", probeHex(), ""}}), plugin(std::make_unique<fxcoreplug::FXCorePlugin>(
                                              host ? host->clapHost() : nullptr, table.records(), table.count())) {
    plugin->activate(rate, 1, 4096);
}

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

bool engineRuns(const fxcoreplug::FXCorePlugin& plugin, int slot) {
    const auto& program = plugin.programSelector().program(size_t(slot));
    if (!program || !plugin.engine().programLoaded || size_t(plugin.engine().programLength) != program->words.size())
        return false;
    return std::equal(program->words.begin(), program->words.end(), plugin.engine().program);
}

} // namespace fxtest
