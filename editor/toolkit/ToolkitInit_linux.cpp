// Linux: VSTGUI is given no module handle.
//
// From the handle it is given, VSTGUI takes the binary's path and looks for
// a VST3 bundle: the folder three levels above the binary, whose
// Contents/Resources/ would hold named bitmaps and fonts. A CLAP plug-in is
// a single file wherever the host keeps it, so that folder is an unrelated
// one at best. Less than three levels deep (/root/.clap/FXCorePedal.clap,
// /tmp/FXCorePedal.clap, a relative path) VSTGUI finds none and says so on
// standard error, which hosts show in their logs; where the folder does not
// resolve it would crash. The main program's handle is no better: its path
// is empty. Without a handle VSTGUI looks for no bundle and has no resource
// folder, and the editor needs none: its pictures come from memory.
//
// The plug-in takes a handle to its own shared object without loading
// anything and keeps it for the toolkit's lifetime, so that it stays mapped
// while the toolkit keeps pointers into it.

#include "ToolkitInit.h"

#include "vstgui/lib/vstguiinit.h"

#include <dlfcn.h>

namespace fxcoreplug {

namespace {

const char s_anchor = 0; // any symbol of this binary

void keepOwnBinaryMapped() {
    Dl_info info{};
    if (dladdr(&s_anchor, &info) != 0 && info.dli_fname) dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

} // namespace

void prepareToolkit(const char*) {
    keepOwnBinaryMapped();
    VSTGUI::init(nullptr);
}

} // namespace fxcoreplug
