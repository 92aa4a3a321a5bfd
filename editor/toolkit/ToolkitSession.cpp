/*
 * Silences VSTGUI's assertions, then sets VSTGUI up as the plug-in does but with no path; the
 * destructor calls VSTGUI::exit.
 */
#include "ToolkitSession.h"

#include "ToolkitInit.h"
#include "vstgui/lib/vstguidebug.h"
#include "vstgui/lib/vstguiinit.h"

namespace fxcoreplug {

void silenceToolkitAssertions() {
    VSTGUI::setAssertionHandler([](const char*, const char*, const char*, const char*) {});
}

ToolkitSession::ToolkitSession() {
    // Installed before initialising, so any assertion raised during set-up is ignored too.
    silenceToolkitAssertions();
    prepareToolkit(nullptr);
}

ToolkitSession::~ToolkitSession() { VSTGUI::exit(); }

} // namespace fxcoreplug
