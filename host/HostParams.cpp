#include "HostParams.h"

namespace fxhost {

const clap_plugin_params* HostParams::paramsOf(const clap_plugin* plugin) {
    return static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
}

void HostParams::scan(const clap_plugin* plugin) {
    readInfo(plugin);
    readValues(plugin);
}

void HostParams::rescan(const clap_plugin* plugin, clap_param_rescan_flags flags, RescanPolicy policy) {
    switch (policy) {
    case RescanPolicy::RecordOnly:
        return;
    case RescanPolicy::ReadAgain:
        if (flags & (CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_ALL)) readInfo(plugin);
        if (flags & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_ALL)) readValues(plugin);
        return;
    case RescanPolicy::RebuildAtDefaultsWithoutValues:
        readInfo(plugin);
        if (flags & CLAP_PARAM_RESCAN_VALUES) {
            readValues(plugin);
            return;
        }
        for (Param& p : known_) {
            p.value = p.info.default_value;
            pending_.paramValue(0, p.info.id, p.value);
        }
        return;
    }
}

void HostParams::readInfo(const clap_plugin* plugin) {
    const clap_plugin_params* params = paramsOf(plugin);
    const uint32_t count = params ? params->count(plugin) : 0;
    known_.resize(count, Param{clap_param_info{}, 0.0});
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info info{};
        if (params->get_info(plugin, i, &info)) known_[i].info = info;
    }
}

void HostParams::readValues(const clap_plugin* plugin) {
    const clap_plugin_params* params = paramsOf(plugin);
    if (!params) return;
    for (Param& p : known_) {
        double value = 0.0;
        if (params->get_value(plugin, p.info.id, &value)) p.value = value;
    }
}

} // namespace fxhost
