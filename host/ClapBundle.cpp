#include "ClapBundle.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

namespace fxhost {

std::unique_ptr<ClapBundle> ClapBundle::open(const std::string& path, std::string& error, bool initEntry) {
    std::unique_ptr<ClapBundle> bundle(new ClapBundle());
    // The argument is a path: dlopen would look a bare file name up in the
    // library search path instead of the current folder, and the entry's
    // init is told where the bundle is.
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    bundle->path_ = ec ? path : absolute;
    // What is no file is refused here in plain words: the loader would say
    // "cannot read file data: Is a directory" of a folder, and wait on a
    // pipe until something writes to it.
    struct stat info {};
    if (::stat(bundle->path_.c_str(), &info) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "it is a folder";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "it is not a file (a bundle is a shared object file)";
        return nullptr;
    }
    bundle->handle_ = dlopen(bundle->path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!bundle->handle_) {
        // The loader's reason starts with the path, which the caller's
        // message names already.
        const char* why = dlerror();
        error = why ? why : "the system's loader refused it";
        if (const std::string prefix = bundle->path_ + ": "; error.compare(0, prefix.size(), prefix) == 0)
            error.erase(0, prefix.size());
        return nullptr;
    }
    bundle->entry_ = static_cast<const clap_plugin_entry*>(dlsym(bundle->handle_, "clap_entry"));
    if (!bundle->entry_) {
        error = "no clap_entry in " + path;
        return nullptr;
    }
    if (initEntry) {
        if (!bundle->entry_->init || !bundle->entry_->init(bundle->path_.c_str())) {
            error = "clap_entry.init failed";
            return nullptr;
        }
        bundle->initialised_ = true;
    }
    return bundle;
}

ClapBundle::~ClapBundle() {
    if (initialised_ && entry_->deinit) entry_->deinit();
    if (handle_) dlclose(handle_);
}

const clap_plugin_factory* ClapBundle::factory() const {
    if (!entry_ || !entry_->get_factory) return nullptr;
    return static_cast<const clap_plugin_factory*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

uint32_t ClapBundle::pluginCount() const {
    const clap_plugin_factory* f = factory();
    return f ? f->get_plugin_count(f) : 0;
}

const clap_plugin_descriptor* ClapBundle::descriptor(uint32_t index) const {
    const clap_plugin_factory* f = factory();
    return f ? f->get_plugin_descriptor(f, index) : nullptr;
}

} // namespace fxhost
