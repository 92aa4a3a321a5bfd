/*
 * Ties VSTGUI's lifetime to an object: construction silences the toolkit's assertions and
 * initialises VSTGUI with the main program's handle, and destruction shuts it down.
 */
#include "ToolkitSession.h"

#include <dlfcn.h>

#include "vstgui/lib/vstguidebug.h"
#include "vstgui/lib/vstguiinit.h"

namespace fxcoreplug {

void silenceToolkitAssertions() {
    VSTGUI::setAssertionHandler([](const char*, const char*, const char*, const char*) {});
}

ToolkitSession::ToolkitSession() {
    silenceToolkitAssertions();
    VSTGUI::init(dlopen(nullptr, RTLD_LAZY));
}

ToolkitSession::~ToolkitSession() { VSTGUI::exit(); }

} // namespace fxcoreplug
