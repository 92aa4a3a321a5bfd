#pragma once

// A footswitch drawn from one picture: momentary (on while the button is
// held) or latching (each click toggles). The value is 0 released, 1 pressed.

#include <cstdint>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/ccontrol.h"

namespace fxcoreplug {

class FootswitchView : public VSTGUI::CControl {
public:
    FootswitchView(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::int32_t tag,
                   VSTGUI::CBitmap* image, bool momentary);
    FootswitchView(const FootswitchView& other) = default;

    // The picture at its own size from the view's top-left corner, cut off
    // by the view's edges.
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // A momentary press that loses the mouse is released like a button-up.
    VSTGUI::CMouseEventResult onMouseCancel() override;

    CLASS_METHODS(FootswitchView, CControl)

    VSTGUI::SharedPointer<VSTGUI::CBitmap> image;
    bool momentary;

protected:
    ~FootswitchView() noexcept override;

private:
    void releaseMomentary();
};

} // namespace fxcoreplug
