/*
 * Wraps one CLAP plug-in object, calling its lifecycle, processing and extension entry points, and
 * tracks whether it is active and processing so teardown unwinds in order. Construction makes the
 * instance its HostContext's rescan listener, which forwards rescans to the HostParams it owns;
 * process puts the events that HostParams has queued ahead of the caller's. Extension accessors
 * query get_extension on every call and return nullopt, zero or false when the plug-in offers
 * none.
 */
#include "PluginInstance.h"

#include "ClapExtensions.h"

#include <vector>

namespace fxhost {

namespace {

// The events of two lists as one: all of `first`, then all of `second`.
struct JoinedEvents {
    // The list's ctx points back at this object, so the object must stay at one address while the
    // plug-in reads the list; a copy would still point at the original.
    JoinedEvents(const clap_input_events* a, const clap_input_events* b)
        : first(a), second(b), list{this, &JoinedEvents::size, &JoinedEvents::get} {}

    // A null list, or one with no size callback, counts as empty.
    static uint32_t countOf(const clap_input_events* l) { return l && l->size ? l->size(l) : 0; }
    static uint32_t size(const clap_input_events* l) {
        const auto* self = static_cast<const JoinedEvents*>(l->ctx);
        return countOf(self->first) + countOf(self->second);
    }
    static const clap_event_header* get(const clap_input_events* l, uint32_t index) {
        const auto* self = static_cast<const JoinedEvents*>(l->ctx);
        const uint32_t n = countOf(self->first);
        // Indexes past the first list map into the second: with 3 queued and 2 caller events,
        // index 4 reads the caller's index 1.
        return index < n ? self->first->get(self->first, index) : self->second->get(self->second, index - n);
    }

    const clap_input_events* first;
    const clap_input_events* second;
    clap_input_events list;
};

} // namespace

PluginInstance::PluginInstance(HostContext& host, const clap_plugin* plugin) : host_(host), plugin_(plugin) {
    // Set before init runs, so a rescan asked for during init already reaches this instance.
    host_.rescanListener = this;
}

void PluginInstance::onRescan(clap_param_rescan_flags flags) { params_.rescan(*this, flags, host_.rescanPolicy); }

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
    // The plug-in gets the context's clap_host, through which its requests reach `host`.
    const clap_plugin* plugin = factory->create_plugin(factory, host.clapHost(), pluginId);
    if (!plugin) {
        error = std::string("the factory made no plug-in for ") + pluginId;
        return nullptr;
    }
    // Wrapped before init, so a failed init still destroys the plug-in through the destructor.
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

// Calls stop_processing, then deactivate, then destroy, as CLAP requires. The listener is cleared
// only if it is still this instance, since a later instance on the same HostContext may have taken
// over.
PluginInstance::~PluginInstance() {
    if (processing_) stopProcessing();
    if (active_) deactivate();
    plugin_->destroy(plugin_);
    if (host_.rescanListener == this) host_.rescanListener = nullptr;
}

bool PluginInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    // active_ follows the plug-in's answer, so after a refused activate the destructor does not
    // call deactivate.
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

clap_process_status PluginInstance::process(const clap_process& process) {
    InputEvents& pending = params_.pending();
    if (pending.size() == 0) return plugin_->process(plugin_, &process);
    // The joined list lives on this stack frame and reaches the plug-in through a copy of
    // `process`, leaving the caller's struct unchanged.
    const JoinedEvents joined(pending.list(), process.in_events);
    clap_process withPending = process;
    withPending.in_events = &joined.list;
    const clap_process_status status = plugin_->process(plugin_, &withPending);
    // Cleared whatever the status, so each queued event goes to exactly one process call.
    pending.clear();
    return status;
}

bool PluginInstance::serviceCallback() {
    // exchange reads and clears the request in one step, so a request made again during
    // on_main_thread stays pending for the next call.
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
    // A linear scan by index; indexes whose get_info fails are skipped.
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
    // One extra zero byte ends the text even when the plug-in fills all `capacity` bytes without a
    // terminator.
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
    // CLAP's flush returns nothing, so true means only that the call was made.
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
    // nullopt tells a missing tail extension apart from a tail of 0.
    if (!t) return std::nullopt;
    return t->get(plugin_);
}

} // namespace fxhost
