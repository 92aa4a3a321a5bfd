#pragma once

// A CLAP bundle loaded with dlopen: its `clap_entry`, initialised with the
// bundle's path, and its plug-in factory.

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <memory>
#include <string>

namespace fxhost {

class ClapBundle {
public:
    // Loads the shared object at `path` (a bare file name is one in the
    // current folder) and finds clap_entry. With `initEntry` the entry's init
    // is called with the absolute path (and deinit when the bundle is
    // closed). Null with an error text on failure: the system's reason when
    // there is no file at `path`, "it is a folder" for a folder, else the
    // loader's reason.
    static std::unique_ptr<ClapBundle> open(const std::string& path, std::string& error, bool initEntry = true);
    ~ClapBundle();
    ClapBundle(const ClapBundle&) = delete;
    ClapBundle& operator=(const ClapBundle&) = delete;

    const std::string& path() const { return path_; } // absolute
    void* handle() const { return handle_; }
    const clap_plugin_entry* entry() const { return entry_; }

    // The "clap.plugin-factory" of the entry, or null.
    const clap_plugin_factory* factory() const;
    uint32_t pluginCount() const;
    const clap_plugin_descriptor* descriptor(uint32_t index) const;

private:
    ClapBundle() = default;

    std::string path_;
    void* handle_ = nullptr;
    const clap_plugin_entry* entry_ = nullptr;
    bool initialised_ = false;
};

} // namespace fxhost
