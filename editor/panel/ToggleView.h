#pragma once

// A lever toggle switch drawn from one picture per lever position. The value
// is the lever position: 0 at the top (up), then middle, then down.

#include <cstdint>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/ccontrol.h"

namespace fxcoreplug {

class ToggleView : public VSTGUI::CControl {
public:
    // A request of 3 or more positions gives a three-position lever (up,
    // middle, down) that starts in the middle; 2 or fewer give a
    // two-position lever (up, down) that starts up. Any picture may be null.
    ToggleView(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::int32_t tag, VSTGUI::CBitmap* up,
               VSTGUI::CBitmap* middle, VSTGUI::CBitmap* down, std::int32_t positionRequest);
    ToggleView(const ToggleView& other) = default;

    // The value rounded half away from zero, within 0 .. positionCount - 1.
    int position() const;
    // Moves the lever (clamped into range) without telling the listener.
    void setPosition(int p);
    // Which lever picture the position shows: up at the top position, down
    // at the bottom one, the middle picture between.
    enum class Lever { Up, Middle, Down };
    Lever shownLever() const;
    // That picture; null when it is missing.
    VSTGUI::CBitmap* shownPicture() const;

    void draw(VSTGUI::CDrawContext* context) override;
    // A left click selects the position of the horizontal band it falls in.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(ToggleView, CControl)

    VSTGUI::SharedPointer<VSTGUI::CBitmap> upImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> midImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> downImage;
    std::int32_t positionCount;

protected:
    ~ToggleView() noexcept override;
};

} // namespace fxcoreplug
