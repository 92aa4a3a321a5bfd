// Linux: VSTGUI wants the dlopen handle of the binary it lives in. The
// plug-in finds its own shared object by the address of one of its symbols
// and takes a handle to it without loading anything; inside an executable
// (tests) that fails, and the main program's handle stands in. The handle
// is kept for the toolkit's lifetime, so the plug-in stays mapped.
//
// VSTGUI takes the folder three levels above the binary's path as its
// bundle folder and resolves it with realpath, without checking the result:
// a binary installed less deep (/root/.clap/FXCorePedal.clap, or
// /opt/clap/FXCorePedal.clap) would crash the host at the entry's init. Such
// a binary hands over the main program's handle instead, for which VSTGUI
// finds no bundle folder and goes on: the editor's pictures come from memory
// and need none.

#include "platform/ToolkitInit.h"

#include "vstgui/lib/vstguiinit.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace fxcoreplug {

namespace {

const char s_anchor = 0; // any symbol of this binary

// Whether the folder VSTGUI derives from this path exists.
bool toolkitFindsBundleFolder(const char* path) {
    std::string folder = path;
    for (int level = 0; level < 3; ++level) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return false;
        folder.erase(slash);
    }
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved) return false;
    std::free(resolved);
    return true;
}

// The handle VSTGUI gets. The plug-in's own handle is taken in every case,
// so that the plug-in stays mapped while the toolkit keeps pointers into it.
void* toolkitHandle() {
    Dl_info info{};
    if (dladdr(&s_anchor, &info) != 0 && info.dli_fname) {
        void* own = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (own && toolkitFindsBundleFolder(info.dli_fname)) return own;
    }
    return dlopen(nullptr, RTLD_LAZY);
}

} // namespace

void prepareToolkit(const char*) {
    VSTGUI::init(toolkitHandle());
}

} // namespace fxcoreplug
