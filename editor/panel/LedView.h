#pragma once

// One of the pedal's indicator LEDs: a dark lens, a halo of six translucent
// rings that grows with the brightness, a lit core and a faint white rim.
// Either single-colour (one brightness) or two-colour (two channels whose
// levels pick the colour). Display only: it takes no mouse input.

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cview.h"

namespace fxcoreplug {

class LedView : public VSTGUI::CView {
public:
    // `diameter` is the lamp body's in points; 0 or less fills the view's
    // shorter side.
    LedView(const VSTGUI::CRect& size, VSTGUI::CColor colour, double diameter);
    LedView(const LedView& other) = default;

    // Single channel: redraws only when b moves by more than 0.004.
    void setBrightness(float b);
    // Two-colour use from now on: `second` shows while the second channel
    // leads, `both` while both are on.
    void setBiColour(VSTGUI::CColor second, VSTGUI::CColor both);
    // Two channels: the brighter one sets the level and the pair the colour;
    // redraws when the level moves by more than 0.004 or the colour changes.
    // Without setBiColour it follows `a` alone.
    void setBrightness(float a, float b);

    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(LedView, CView)

    VSTGUI::CColor colour;
    VSTGUI::CColor secondColour{255, 255, 255, 255};
    VSTGUI::CColor bothColour{255, 255, 255, 255};
    VSTGUI::CColor shownColour{255, 255, 255, 255};
    bool biColour = false;
    double diameter;
    float brightness = 0.f;

protected:
    ~LedView() noexcept override = default;
};

} // namespace fxcoreplug
