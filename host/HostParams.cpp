/*
 * Keeps the host's copy of each parameter's information and value by reading them from the
 * plug-in, and applies a rescan policy that decides what to read again and whether to queue
 * default values as input events for the next block.
 */
#include "HostParams.h"

#include "PluginInstance.h"

namespace fxhost {

void HostParams::scan(const PluginInstance& plugin) {
    readInfo(plugin);
    readValues(plugin);
}

void HostParams::rescan(const PluginInstance& plugin, clap_param_rescan_flags flags, RescanPolicy policy) {
    switch (policy) {
    case RescanPolicy::RecordOnly:
        return;
    case RescanPolicy::ReadAgain:
        // CLAP_PARAM_RESCAN_ALL counts as both INFO and VALUES under this policy.
        if (flags & (CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_ALL)) readInfo(plugin);
        if (flags & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_ALL)) readValues(plugin);
        return;
    case RescanPolicy::RebuildAtDefaultsWithoutValues:
        readInfo(plugin);
        // Only the VALUES bit is tested here, so a rescan with ALL alone still resets every value
        // to its default.
        if (flags & CLAP_PARAM_RESCAN_VALUES) {
            readValues(plugin);
            return;
        }
        for (Param& p : known_) {
            p.value = p.info.default_value;
            // The defaults are queued at frame 0 and accumulate in pending_ until the caller
            // clears it.
            pending_.paramValue(0, p.info.id, p.value);
        }
        return;
    }
}

void HostParams::readInfo(const PluginInstance& plugin) {
    const uint32_t count = plugin.paramCount();
    // Resizing keeps existing rows and adds zeroed ones; a row whose paramInfo read fails keeps
    // its previous information.
    known_.resize(count, Param{clap_param_info{}, 0.0});
    for (uint32_t i = 0; i < count; ++i)
        if (const std::optional<clap_param_info> info = plugin.paramInfo(i)) known_[i].info = *info;
}

void HostParams::readValues(const PluginInstance& plugin) {
    for (Param& p : known_)
        if (const std::optional<double> value = plugin.paramValue(p.info.id)) p.value = *value;
}

} // namespace fxhost
