/*
 * Shared readers for the editor tests: hasDisplay checks DISPLAY, and openPanelWindow sizes a
 * window from the panel layout. The other functions scan an editor's controls. A failed lookup
 * adds a gtest failure but still returns a placeholder, so the test runs on and reports every
 * mismatch.
 */
#include "PanelTestSupport.h"

#include "PanelLayouts.h"

#include <cmath>
#include <cstdlib>

namespace fxtest {

using fxcoreplug::ShownControl;

bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no display, the same as an unset one.
    return display && *display;
}

std::unique_ptr<fxhost::X11Window> openPanelWindow() {
    std::string error;
    auto window = fxhost::X11Window::open(uint32_t(fxcoreplug::layouts::kPanelWidth),
                                          uint32_t(fxcoreplug::layouts::kPanelHeight), error);
    if (!window) ADD_FAILURE() << error;
    return window;
}

ShownControl shownControl(const fxcoreplug::PanelEditor& editor, int32_t tag) {
    if (const std::optional<ShownControl> shown = editor.control(tag)) return *shown;
    ADD_FAILURE() << "no control " << tag << " on the panel";
    // Tag -1 and a NaN value make any check against this placeholder fail, since NaN equals
    // nothing.
    return ShownControl{ShownControl::Type::Knob, -1, {}, std::nanf(""), {}, -1, 0, nullptr, false};
}

std::vector<int32_t> tagsOf(const fxcoreplug::PanelEditor& editor, ShownControl::Type type) {
    std::vector<int32_t> tags;
    for (const ShownControl& c : editor.controls())
        if (c.type == type) tags.push_back(c.tag);
    return tags;
}

std::vector<int32_t> knobAndFootswitchTags(const fxcoreplug::PanelEditor& editor) {
    std::vector<int32_t> tags;
    for (const ShownControl& c : editor.controls())
        if (c.type != ShownControl::Type::Toggle) tags.push_back(c.tag);
    return tags;
}

int leverPosition(const fxcoreplug::PanelEditor& editor) {
    int position = -1, toggles = 0;
    for (const ShownControl& c : editor.controls()) {
        if (c.type != ShownControl::Type::Toggle) continue;
        // Only the last toggle's frame is kept. It is returned only when exactly one toggle was
        // seen, so zero or two toggles give -1 with the count in the failure.
        position = c.frame;
        ++toggles;
    }
    if (toggles == 1) return position;
    ADD_FAILURE() << toggles << " toggles";
    return -1;
}

} // namespace fxtest
