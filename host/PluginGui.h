#pragma once

// A plug-in's "clap.gui", called the way a host embeds an editor: create
// with a window API, set_parent, show; hide and destroy.

#include <clap/ext/gui.h>
#include <clap/plugin.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace fxhost {

class PluginGui {
public:
    explicit PluginGui(const clap_plugin* plugin)
        : plugin_(plugin), gui_(static_cast<const clap_plugin_gui*>(plugin->get_extension(plugin, CLAP_EXT_GUI))) {}

    // The extension, or null when the plug-in offers none.
    const clap_plugin_gui* extension() const { return gui_; }

    bool isApiSupported(const char* api, bool floating) const {
        return gui_ && gui_->is_api_supported(plugin_, api, floating);
    }
    bool create(const char* api = CLAP_WINDOW_API_X11, bool floating = false) {
        return gui_ && gui_->create(plugin_, api, floating);
    }
    bool setParent(const clap_window& window) { return gui_ && gui_->set_parent(plugin_, &window); }
    bool show() { return gui_ && gui_->show(plugin_); }
    bool hide() { return gui_ && gui_->hide(plugin_); }
    void destroy() {
        if (gui_) gui_->destroy(plugin_);
    }
    std::optional<std::pair<uint32_t, uint32_t>> size() const {
        uint32_t width = 0, height = 0;
        if (!gui_ || !gui_->get_size(plugin_, &width, &height)) return std::nullopt;
        return std::make_pair(width, height);
    }

private:
    const clap_plugin* plugin_;
    const clap_plugin_gui* gui_;
};

} // namespace fxhost
