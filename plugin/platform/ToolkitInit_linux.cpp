// Linux: VSTGUI wants the dlopen handle of the binary it lives in. The
// plug-in finds its own shared object by the address of one of its symbols
// and takes a handle to it without loading anything; inside an executable
// (tests) that fails, and the main program's handle stands in. The handle
// is kept for the toolkit's lifetime, so the plug-in stays mapped.

#include "platform/ToolkitInit.h"

#include "vstgui/lib/vstguiinit.h"

#include <dlfcn.h>

namespace fxcoreplug {

namespace {

const char s_anchor = 0; // any symbol of this binary

void* ownBinaryHandle() {
    Dl_info info{};
    if (dladdr(&s_anchor, &info) != 0 && info.dli_fname) {
        if (void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD)) return handle;
    }
    return dlopen(nullptr, RTLD_LAZY);
}

} // namespace

void prepareToolkit(const char*) {
    VSTGUI::init(ownBinaryHandle());
}

} // namespace fxcoreplug
