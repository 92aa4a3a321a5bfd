/*
 * Looks a panel layout up by name with a linear search of kPanels.
 */
#include "PanelLayouts.h"

namespace fxcoreplug::layouts {

const PanelLayout& layoutNamed(const std::string& name) {
    for (const PanelLayout& layout : kPanels) {
        if (name == layout.name) return layout;
    }
    return kPanels[0];
}

} // namespace fxcoreplug::layouts
