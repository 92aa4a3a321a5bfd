#include "PanelTestSupport.h"

#include "PanelLayouts.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

#include <cstdlib>

namespace fxtest {

bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::unique_ptr<fxhost::X11Window> openPanelWindow() {
    std::string error;
    auto window = fxhost::X11Window::open(uint32_t(fxcoreplug::layouts::kPanelWidth),
                                          uint32_t(fxcoreplug::layouts::kPanelHeight), error);
    if (!window) ADD_FAILURE() << error;
    return window;
}

VSTGUI::CControl* controlWithTag(const fxcoreplug::PanelEditor& editor, int32_t tag) {
    for (VSTGUI::CControl* c : editor.controls)
        if (c->getTag() == tag) return c;
    return nullptr;
}

void mouseDown(fxcoreplug::PanelEditor& editor, double x, double y) {
    VSTGUI::MouseDownEvent event(VSTGUI::CPoint(x, y), VSTGUI::MouseButton::Left);
    editor.frame->dispatchEvent(event);
}

void mouseMove(fxcoreplug::PanelEditor& editor, double x, double y) {
    VSTGUI::MouseMoveEvent event(VSTGUI::CPoint(x, y), VSTGUI::MouseButton::Left);
    editor.frame->dispatchEvent(event);
}

void mouseUp(fxcoreplug::PanelEditor& editor, double x, double y) {
    VSTGUI::MouseUpEvent event(VSTGUI::CPoint(x, y), VSTGUI::MouseButton::Left);
    editor.frame->dispatchEvent(event);
}

} // namespace fxtest
