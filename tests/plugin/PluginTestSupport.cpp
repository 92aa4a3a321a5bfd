#include "PluginTestSupport.h"

#include <algorithm>

namespace fxtest {

ProbePlugin::ProbePlugin(double rate, fxhost::HostContext* host)
    : table({{"probe", probeHex(), ""}}),
      plugin(std::make_unique<fxcoreplug::FXCorePlugin>(host ? host->clapHost() : nullptr, table.records(),
                                                        table.count())) {
    plugin->activate(rate, 1, 4096);
}

bool engineRuns(const fxcoreplug::FXCorePlugin& plugin, int slot) {
    const auto& program = plugin.programs[size_t(slot)];
    if (!program || !plugin.core.programLoaded || size_t(plugin.core.programLength) != program->words.size())
        return false;
    return std::equal(program->words.begin(), program->words.end(), plugin.core.program);
}

} // namespace fxtest
