#include "LedView.h"

#include <algorithm>
#include <cmath>

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgraphicspath.h"

namespace fxcoreplug {

using namespace VSTGUI;

namespace {

constexpr float kVisibleChange = 0.004f; // smaller level changes are not redrawn
constexpr float kChannelOn = 0.02f;      // a channel above this counts as on
constexpr int kHaloRings = 6;
constexpr double kHaloReach = 0.42; // widest ring, beyond the body, per diameter
constexpr double kCoreInset = 0.14; // core inset from the body, per diameter
constexpr CColor kLensColour{30, 30, 34, 200};
constexpr CColor kRimColour{255, 255, 255, 60};

bool visiblyDifferent(float level, float stored) { return std::fabs(level - stored) > kVisibleChange; }

// Ellipses go through a graphics path: VSTGUI 4.13's cairo drawEllipse scales
// its arc by the inverse of the rectangle's size and draws a dot instead.
void drawLampEllipse(CDrawContext& context, const CRect& rect, bool filled) {
    auto path = owned(context.createGraphicsPath());
    if (!path) {
        context.drawEllipse(rect, filled ? kDrawFilled : kDrawStroked);
        return;
    }
    path->addEllipse(rect);
    context.drawGraphicsPath(path, filled ? CDrawContext::kPathFilled : CDrawContext::kPathStroked);
}

} // namespace

LedView::LedView(const CRect& size, CColor ledColour, double lampDiameter)
    : CView(size), colour(ledColour), diameter(lampDiameter) {
    setMouseEnabled(false);
    setTransparency(true);
}

void LedView::setBrightness(float b) {
    if (visiblyDifferent(b, brightness)) {
        brightness = b;
        invalid();
    }
}

void LedView::setBiColour(CColor second, CColor both) {
    secondColour = second;
    bothColour = both;
    biColour = true;
}

void LedView::setBrightness(float a, float b) {
    if (!biColour) {
        setBrightness(a);
        return;
    }
    const float level = b > a ? b : a;
    CColor chosen = colour;
    if (a > kChannelOn && b > kChannelOn)
        chosen = bothColour;
    else if (b > a)
        chosen = secondColour;
    if (visiblyDifferent(level, brightness) || chosen != shownColour) {
        brightness = level;
        shownColour = chosen;
        invalid();
    }
}

void LedView::draw(CDrawContext* context) {
    const CRect& view = getViewSize();
    const double d = diameter > 0.0 ? diameter : std::min(view.getWidth(), view.getHeight());
    const double left = view.left + (view.getWidth() - d) / 2;
    const double top = view.top + (view.getHeight() - d) / 2;
    const CRect body(left, top, left + d, top + d);
    const double level = std::clamp(static_cast<double>(brightness), 0.0, 1.0);
    const CColor lamp = biColour ? shownColour : colour;

    context->setDrawMode(kAntiAliasing);
    context->setFillColor(kLensColour);
    drawLampEllipse(*context, body, true);

    if (level > 0.0) {
        // Largest ring first: stacked translucent rings make a glow that is
        // densest next to the body.
        const double reach = kHaloReach * d;
        for (int k = 0; k < kHaloRings; ++k) {
            const double t = static_cast<double>(kHaloRings - k) / kHaloRings;
            const double alpha = (1.0 - t) * (1.0 - t) * (70.0 * level) + 6.0 * level;
            CRect ring(body);
            ring.extend(reach * t, reach * t);
            context->setFillColor(CColor(lamp.red, lamp.green, lamp.blue, static_cast<uint8_t>(alpha)));
            drawLampEllipse(*context, ring, true);
        }
        const double f = 0.65 * level + 0.35;
        CRect core(body);
        core.inset(kCoreInset * d, kCoreInset * d);
        context->setFillColor(CColor(static_cast<uint8_t>(lamp.red * f), static_cast<uint8_t>(lamp.green * f),
                                     static_cast<uint8_t>(lamp.blue * f), 255));
        drawLampEllipse(*context, core, true);
    }

    context->setFrameColor(kRimColour);
    context->setLineWidth(1);
    drawLampEllipse(*context, body, false);
    setDirty(false);
}

} // namespace fxcoreplug
