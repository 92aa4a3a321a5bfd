#include "PluginInstance.h"

#include "ClapExtensions.h"

#include <vector>

namespace fxhost {

std::unique_ptr<PluginInstance> PluginInstance::create(const ClapBundle& bundle, HostContext& host,
                                                       const char* pluginId, std::string& error) {
    const clap_plugin_factory* factory = bundle.factory();
    if (!factory) {
        error = "the bundle has no plug-in factory";
        return nullptr;
    }
    if (!pluginId) {
        const clap_plugin_descriptor* d = bundle.descriptor(0);
        if (!d) {
            error = "the factory offers no plug-in";
            return nullptr;
        }
        pluginId = d->id;
    }
    const clap_plugin* plugin = factory->create_plugin(factory, host.clapHost(), pluginId);
    if (!plugin) {
        error = std::string("the factory made no plug-in for ") + pluginId;
        return nullptr;
    }
    std::unique_ptr<PluginInstance> instance(new PluginInstance(host, plugin));
    if (!plugin->init(plugin)) {
        error = "the plug-in's init failed";
        return nullptr; // the destructor destroys it
    }
    return instance;
}

std::unique_ptr<PluginInstance> PluginInstance::adopt(HostContext& host, const clap_plugin* plugin) {
    if (!plugin) return nullptr;
    std::unique_ptr<PluginInstance> instance(new PluginInstance(host, plugin));
    if (!plugin->init(plugin)) return nullptr; // the destructor destroys it
    return instance;
}

PluginInstance::~PluginInstance() {
    if (processing_) stopProcessing();
    if (active_) deactivate();
    plugin_->destroy(plugin_);
}

bool PluginInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    active_ = plugin_->activate(plugin_, sampleRate, minFrames, maxFrames);
    return active_;
}

void PluginInstance::deactivate() {
    if (processing_) stopProcessing();
    plugin_->deactivate(plugin_);
    active_ = false;
}

bool PluginInstance::startProcessing() {
    processing_ = plugin_->start_processing(plugin_);
    return processing_;
}

void PluginInstance::stopProcessing() {
    plugin_->stop_processing(plugin_);
    processing_ = false;
}

void PluginInstance::reset() { plugin_->reset(plugin_); }

clap_process_status PluginInstance::process(const clap_process& process) { return plugin_->process(plugin_, &process); }

bool PluginInstance::serviceCallback() {
    if (!host_.callbackPending.exchange(false)) return false;
    plugin_->on_main_thread(plugin_);
    return true;
}

const void* PluginInstance::extension(const char* id) const { return plugin_->get_extension(plugin_, id); }

uint32_t PluginInstance::paramCount() const {
    const auto* params = extensionAs<clap_plugin_params>(CLAP_EXT_PARAMS);
    return params ? params->count(plugin_) : 0;
}

std::optional<clap_param_info> PluginInstance::paramInfo(uint32_t index) const {
    const auto* params = extensionAs<clap_plugin_params>(CLAP_EXT_PARAMS);
    clap_param_info info{};
    if (!params || !params->get_info(plugin_, index, &info)) return std::nullopt;
    return info;
}

std::optional<clap_param_info> PluginInstance::paramInfoById(clap_id id) const {
    for (uint32_t i = 0, n = paramCount(); i < n; ++i)
        if (auto info = paramInfo(i); info && info->id == id) return info;
    return std::nullopt;
}

std::optional<double> PluginInstance::paramValue(clap_id id) const {
    const auto* params = extensionAs<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0.0;
    if (!params || !params->get_value(plugin_, id, &value)) return std::nullopt;
    return value;
}

std::optional<std::string> PluginInstance::valueToText(clap_id id, double value, uint32_t capacity) const {
    const auto* params = extensionAs<clap_plugin_params>(CLAP_EXT_PARAMS);
    if (!params) return std::nullopt;
    std::vector<char> buffer(capacity + 1, '\0');
    if (!params->value_to_text(plugin_, id, value, buffer.data(), capacity)) return std::nullopt;
    return std::string(buffer.data());
}

std::optional<double> PluginInstance::textToValue(clap_id id, const char* text) const {
    const auto* params = extensionAs<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0.0;
    if (!params || !params->text_to_value(plugin_, id, text, &value)) return std::nullopt;
    return value;
}

bool PluginInstance::flush(const clap_input_events* in, const clap_output_events* out) {
    const auto* params = extensionAs<clap_plugin_params>(CLAP_EXT_PARAMS);
    if (!params) return false;
    params->flush(plugin_, in, out);
    return true;
}

bool PluginInstance::saveState(MemoryOStream& out) {
    const auto* state = extensionAs<clap_plugin_state>(CLAP_EXT_STATE);
    return state && state->save(plugin_, out.stream());
}

bool PluginInstance::loadState(MemoryIStream& in) {
    const auto* state = extensionAs<clap_plugin_state>(CLAP_EXT_STATE);
    return state && state->load(plugin_, in.stream());
}

std::optional<clap_audio_port_info> PluginInstance::audioPort(uint32_t index, bool isInput) const {
    const auto* ports = extensionAs<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    clap_audio_port_info info{};
    if (!ports || !ports->get(plugin_, index, isInput, &info)) return std::nullopt;
    return info;
}

std::optional<uint32_t> PluginInstance::tail() const {
    const auto* t = extensionAs<clap_plugin_tail>(CLAP_EXT_TAIL);
    if (!t) return std::nullopt;
    return t->get(plugin_);
}

} // namespace fxhost
