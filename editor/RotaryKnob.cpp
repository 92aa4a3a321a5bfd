/*
 * Draws a CKnob as one of a list of pre-rendered turn frames, picked from its normalized value and
 * centred in its view, while CKnob itself still handles the mouse and the value.
 */
#include "RotaryKnob.h"

#include <cmath>

#include "vstgui/lib/cdrawcontext.h"

namespace fxcoreplug {

using namespace VSTGUI;

RotaryKnob::RotaryKnob(const CRect& size, IControlListener* listener, std::int32_t tag,
                       std::vector<SharedPointer<CBitmap>> frameList)
    : CKnob(size, listener, tag, nullptr, nullptr, CPoint(0, 0), 0),
      frames(std::move(frameList)),
      halfSweepDegrees(135.0) {
    setDrawStyle(0);
    setTransparency(true);
}

RotaryKnob::RotaryKnob(const RotaryKnob& other)
    : CKnob(other), frames(other.frames), halfSweepDegrees(other.halfSweepDegrees) {}

RotaryKnob::~RotaryKnob() noexcept {
    while (!frames.empty())
        frames.pop_back();
}

void RotaryKnob::draw(CDrawContext* context) {
    if (!frames.empty()) {
        const auto last = static_cast<long>(frames.size()) - 1;
        // With 64 frames (last 63), a value of 0.5 gives 31.5, which lroundf rounds to frame 32;
        // the clamp covers values outside 0..1.
        long index = std::lroundf(getValueNormalized() * static_cast<float>(last));
        index = index < 0 ? 0 : (index > last ? last : index);
        if (CBitmap* frame = frames[static_cast<size_t>(index)]) {
            const CRect& view = getViewSize();
            const CCoord left = view.left + (view.getWidth() - frame->getWidth()) / 2;
            const CCoord top = view.top + (view.getHeight() - frame->getHeight()) / 2;
            context->drawBitmap(frame, CRect(left, top, left + frame->getWidth(), top + frame->getHeight()),
                                CPoint(0, 0), 1.f);
        }
    }
    // Cleared even when there is nothing to draw.
    setDirty(false);
}

} // namespace fxcoreplug
