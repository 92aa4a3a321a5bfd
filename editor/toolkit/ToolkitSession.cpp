#include "ToolkitSession.h"

#include "vstgui/lib/vstguidebug.h"
#include "vstgui/lib/vstguiinit.h"

namespace fxcoreplug {

void silenceToolkitAssertions() {
    VSTGUI::setAssertionHandler([](const char*, const char*, const char*, const char*) {});
}

ToolkitSession::ToolkitSession() {
    silenceToolkitAssertions();
    // No module handle: with one VSTGUI looks for a bundle folder beside the
    // program's binary, and for the main program's handle it finds no path
    // and says so on standard error.
    VSTGUI::init(nullptr);
}

ToolkitSession::~ToolkitSession() { VSTGUI::exit(); }

} // namespace fxcoreplug
