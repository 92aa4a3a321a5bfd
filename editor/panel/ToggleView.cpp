/*
 * Implements a lever switch whose value is a whole lever position, 0 at the top. The constructor
 * fixes the range to 0 .. positionCount - 1, position() rounds and clamps the float value, and
 * shownLever and shownPicture turn it into one of three pictures, which draw centres in the view.
 * A left click picks a horizontal band and, only when the position changes, reports the new value
 * to the listener between beginEdit and endEdit.
 */
#include "ToggleView.h"

#include <algorithm>
#include <cmath>

#include "CentredBitmap.h"
#include "vstgui/lib/cdrawcontext.h"

namespace fxcoreplug {

using namespace VSTGUI;

// Any request of 3 or more becomes 3 and anything else becomes 2: a request of 5 gives 3, and 0 or
// -1 gives 2.
ToggleView::ToggleView(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* up, CBitmap* middle,
                       CBitmap* down, std::int32_t positionRequest)
    : CControl(size, listener, tag, nullptr), upImage(up), midImage(middle), downImage(down),
      positionCount(positionRequest >= 3 ? 3 : 2) {
    setTransparency(true);
    setMin(0.f);
    setMax(static_cast<float>(positionCount - 1));
    // A three-position lever starts at value 1, the middle; a two-position one starts at 0, up.
    setValue(positionCount == 3 ? 1.f : 0.f);
}

ToggleView::~ToggleView() noexcept {
    downImage = nullptr;
    midImage = nullptr;
    upImage = nullptr;
}

int ToggleView::position() const {
    // lroundf rounds half away from zero, so 1.5 gives 2 and 0.4 gives 0; the clamp pulls
    // out-of-range values back in, so -3 gives 0.
    const long p = std::lroundf(getValue());
    return static_cast<int>(std::clamp<long>(p, 0, positionCount - 1));
}

void ToggleView::setPosition(int p) {
    setValue(static_cast<float>(std::clamp(p, 0, positionCount - 1)));
    invalid();
}

ToggleView::Lever ToggleView::shownLever() const {
    const int p = position();
    // On a two-position lever, position 1 is already positionCount - 1, so Middle is never chosen
    // there.
    return p == 0 ? Lever::Up : (p == positionCount - 1 ? Lever::Down : Lever::Middle);
}

CBitmap* ToggleView::shownPicture() const {
    switch (shownLever()) {
        case Lever::Up: return upImage.get();
        case Lever::Down: return downImage.get();
        case Lever::Middle: break;
    }
    // The middle picture is returned here, and it is null when midImage is unset.
    return midImage.get();
}

void ToggleView::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setBitmapInterpolationQuality(BitmapInterpolationQuality::kHigh);
    if (CBitmap* picture = shownPicture()) drawCentred(*context, *picture, getViewSize());
    setDirty(false);
}

CMouseEventResult ToggleView::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // The left button alone; modifier keys and double clicks do not matter.
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    const CRect& view = getViewSize();
    // The click's share of the view height sets the band. With top 10, height 90 and y 70 the
    // share is 0.667, and three positions give 2.0, which is down. The max with 1.0 avoids a
    // division by zero height, and a click on the bottom edge (share 1 gives 3) is clamped to 2.
    const double band = (where.y - view.top) / std::max(view.getHeight(), 1.0);
    const int p = std::clamp(static_cast<int>(positionCount * band), 0, positionCount - 1);
    // A click on the current position is consumed without opening an edit or notifying the
    // listener.
    if (p == position()) return kMouseEventHandled;
    beginEdit();
    setValue(static_cast<float>(p));
    invalid();
    valueChanged();
    endEdit();
    return kMouseEventHandled;
}

} // namespace fxcoreplug
