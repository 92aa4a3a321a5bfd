#include "FootswitchView.h"

#include "vstgui/lib/cdrawcontext.h"

namespace fxcoreplug {

using namespace VSTGUI;

FootswitchView::FootswitchView(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* picture,
                               bool isMomentary)
    : CControl(size, listener, tag, nullptr), image(picture), momentary(isMomentary) {
    setTransparency(true);
}

FootswitchView::~FootswitchView() noexcept { image = nullptr; }

void FootswitchView::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setBitmapInterpolationQuality(BitmapInterpolationQuality::kHigh);
    if (image) context->drawBitmap(image, getViewSize(), CPoint(0, 0), 1.f);
    setDirty(false);
}

CMouseEventResult FootswitchView::onMouseDown(CPoint&, const CButtonState& buttons) {
    // The left button alone; modifier keys and double clicks do not matter.
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    beginEdit();
    setValue(momentary ? 1.f : (getValue() > 0.5f ? 0.f : 1.f));
    valueChanged();
    invalid();
    if (!momentary) endEdit();
    return kMouseEventHandled;
}

CMouseEventResult FootswitchView::onMouseUp(CPoint&, const CButtonState&) {
    if (momentary) releaseMomentary();
    return kMouseEventHandled;
}

CMouseEventResult FootswitchView::onMouseCancel() {
    if (momentary) releaseMomentary();
    return kMouseEventHandled;
}

void FootswitchView::releaseMomentary() {
    setValue(0.f);
    valueChanged();
    invalid();
    // Only a press opened an edit; ending one that is not open would leave
    // the control's edit count unbalanced and lose the next press's begin.
    if (isEditing()) endEdit();
}

} // namespace fxcoreplug
