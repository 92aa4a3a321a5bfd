/*
 * Draws a knob as one of its prebuilt frames, chosen from the normalized value and centred in the
 * view; CKnob keeps the input handling.
 */
#include "RotaryKnob.h"

#include <cmath>

#include "CentredBitmap.h"

namespace fxcoreplug {

using namespace VSTGUI;

RotaryKnob::RotaryKnob(const CRect& size, IControlListener* listener, std::int32_t tag,
                       std::vector<SharedPointer<CBitmap>> frameList)
    : CKnob(size, listener, tag, nullptr, nullptr, CPoint(0, 0), 0), frames(std::move(frameList)),
      halfSweepDegrees(kKnobHalfSweepDegrees) {
    setDrawStyle(0);
    setTransparency(true);
}

RotaryKnob::RotaryKnob(const RotaryKnob& other)
    : CKnob(other), frames(other.frames), halfSweepDegrees(other.halfSweepDegrees) {}

RotaryKnob::~RotaryKnob() noexcept {
    while (!frames.empty()) frames.pop_back();
}

int RotaryKnob::shownFrame() const {
    if (frames.empty()) return -1;
    const auto last = static_cast<long>(frames.size()) - 1;
    // With 128 frames, value 0.5 gives lroundf(63.5) = 64, because halves round away from zero.
    const long index = std::lroundf(getValueNormalized() * static_cast<float>(last));
    // Clamping keeps a normalized value outside 0..1 from indexing past either end.
    return static_cast<int>(index < 0 ? 0 : (index > last ? last : index));
}

void RotaryKnob::draw(CDrawContext* context) {
    const int index = shownFrame();
    if (index >= 0) {
        // A null entry in the list draws nothing.
        if (CBitmap* frame = frames[static_cast<size_t>(index)]) drawCentred(*context, *frame, getViewSize());
    }
    setDirty(false);
}

} // namespace fxcoreplug
