#pragma once

// A pot shown as a knob cap that turns with its value, drawn from
// pre-rendered frames (see makeRotationFrames). Mouse, wheel and keyboard
// handling are CKnobBase's.

#include <cstdint>
#include <vector>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/cknob.h"

namespace fxcoreplug {

// A knob's travel: frames from -135 degrees (value 0) to +135 degrees
// (value 1), 128 of them, rendered once per knob picture and size.
inline constexpr std::int32_t kKnobFrameCount = 128;
inline constexpr double kKnobHalfSweepDegrees = 135.0;

class RotaryKnob : public VSTGUI::CKnob {
public:
    // Takes the frame list over: frame 0 for the value 0, the last for 1.
    RotaryKnob(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::int32_t tag,
               std::vector<VSTGUI::SharedPointer<VSTGUI::CBitmap>> frames);
    RotaryKnob(const RotaryKnob& other);

    // The frame the value shows: lroundf(value x (frames - 1)), within the
    // list; -1 without frames.
    int shownFrame() const;
    // Draws the shown frame at its own size, centred; nothing without frames.
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(RotaryKnob, CKnob)

    std::vector<VSTGUI::SharedPointer<VSTGUI::CBitmap>> frames;
    double halfSweepDegrees;

protected:
    ~RotaryKnob() noexcept override;
};

} // namespace fxcoreplug
