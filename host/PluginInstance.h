#pragma once

// One plug-in made by a bundle's factory, driven only through the CLAP ABI:
// its lifecycle calls, processing, the main-thread callback, and typed
// access to the extensions (parameters, ports, tail, state).

#include "ClapBundle.h"
#include "HostContext.h"
#include "HostParams.h"
#include "MemoryStreams.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>

#include <memory>
#include <optional>
#include <string>

namespace fxhost {

class PluginInstance : private HostContext::RescanListener {
public:
    // Creates the plug-in `pluginId` (the bundle's first one when null) and
    // calls its init. Null with an error text on failure.
    static std::unique_ptr<PluginInstance> create(const ClapBundle& bundle, HostContext& host, const char* pluginId,
                                                  std::string& error);
    // Takes over a plug-in made by other means (a test's own build of the
    // plug-in object, with `host` as its host) and calls its init; the
    // plug-in is destroyed with this object. Null when init fails.
    static std::unique_ptr<PluginInstance> adopt(HostContext& host, const clap_plugin* plugin);
    // Stops processing and deactivates when needed, then destroys.
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    const clap_plugin* plugin() const { return plugin_; }
    HostContext& host() const { return host_; }

    // ---- Lifecycle ------------------------------------------------------
    bool activate(double sampleRate, uint32_t minFrames = 1, uint32_t maxFrames = 4096);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    bool isActive() const { return active_; }
    // One block; the events the host sends on its own (HostParams) go
    // first, at frame 0, ahead of the caller's.
    clap_process_status process(const clap_process& process);
    // Runs on_main_thread when the plug-in asked for a callback; true then.
    bool serviceCallback();

    // ---- Extensions -----------------------------------------------------
    const void* extension(const char* id) const;
    template <typename T>
    const T* extensionAs(const char* id) const {
        return static_cast<const T*>(extension(id));
    }

    uint32_t paramCount() const;
    std::optional<clap_param_info> paramInfo(uint32_t index) const;
    std::optional<clap_param_info> paramInfoById(clap_id id) const;
    std::optional<double> paramValue(clap_id id) const;
    std::optional<std::string> valueToText(clap_id id, double value, uint32_t capacity = CLAP_NAME_SIZE) const;
    std::optional<double> textToValue(clap_id id, const char* text) const;
    // What the host holds of the parameters; scanParams reads them all, as
    // a host does when it adds the plug-in, and a rescan updates them by the
    // host's policy.
    void scanParams() { params_.scan(*this); }
    const HostParams& hostParams() const { return params_; }
    // The parameter flush; false when the plug-in has no params extension.
    bool flush(const clap_input_events* in, const clap_output_events* out);

    // False when the plug-in offers no state extension or the call fails.
    bool saveState(MemoryOStream& out);
    bool loadState(MemoryIStream& in);

    std::optional<clap_audio_port_info> audioPort(uint32_t index, bool isInput) const;
    std::optional<uint32_t> tail() const;

private:
    PluginInstance(HostContext& host, const clap_plugin* plugin);
    void onRescan(clap_param_rescan_flags flags) override;

    HostContext& host_;
    const clap_plugin* plugin_;
    HostParams params_;
    bool active_ = false;
    bool processing_ = false;
};

} // namespace fxhost
