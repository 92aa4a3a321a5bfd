#include "PanelEditor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "FootswitchView.h"
#include "FrameEmbedding.h"
#include "ImageBitmaps.h"
#include "LedView.h"
#include "PanelLayouts.h"
#include "PanelPlacement.h"
#include "ParamIds.h"
#include "RotaryKnob.h"
#include "RotationFrames.h"
#include "ToggleView.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/events.h"

namespace fxcoreplug {

using namespace VSTGUI;

namespace {

constexpr std::uint32_t kRefreshMs = 33;
// Combined LEDs: green while the second output leads, amber while both are on.
constexpr CColor kSecondLedColour{90, 255, 90, 255};
constexpr CColor kBothLedColour{255, 190, 60, 255};

// A change smaller than this is not worth a redraw.
constexpr float kValueTolerance = 0.0001f;

} // namespace

PanelEditor::PanelEditor(PanelPlugin& owner) : plugin(owner) {}

PanelEditor::~PanelEditor() { close(); }

bool PanelEditor::open(void* parent) {
    if (frame) return true;
    const layouts::PanelLayout& layout = layouts::layoutNamed(plugin.activeControlNames().panel);

    frame = new CFrame(CRect(0, 0, layout.width, layout.height), nullptr);
    // Without a window (no X server, a parent the platform refuses) the
    // editor stays closed, as it was before the call.
    if (!openFrameInParent(*frame, parent)) {
        closeFrame(*frame);
        frame = nullptr;
        return false;
    }
    frame->setZoom(scale);

    // Every knob turns by dragging straight up or down.
    CFrame::kDefaultKnobMode = kLinearMode;

    background = loadImage(layout.panelImage, false);
    leftFootswitchImage = loadImage("left-footswitch", false);
    rightFootswitchImage = loadImage("right-footswitch", false);
    toggleUpImage = loadImage("toggle-up", false);
    toggleMidImage = loadImage("toggle-mid", false);
    toggleDownImage = loadImage("toggle-down", false);
    if (background) frame->setBackground(background);

    buildControls();
    syncFromPlugin();

    timer = makeOwned<CVSTGUITimer>([this](CVSTGUITimer*) { onTimer(); }, kRefreshMs, true);

    frame->invalidRect(frame->getViewSize());
    frame->setDirty(false);
    return true;
}

void PanelEditor::close() {
    timer = nullptr;
    controls.clear();
    editedControl = nullptr;
    leds[0] = leds[1] = nullptr;
    if (frame) {
        closeFrame(*frame);
        frame = nullptr;
    }
    toggles.clear();
    frameCache.clear();
    background = nullptr;
    leftFootswitchImage = nullptr;
    rightFootswitchImage = nullptr;
    toggleUpImage = nullptr;
    toggleMidImage = nullptr;
    toggleDownImage = nullptr;
}

void PanelEditor::getSize(std::uint32_t& width, std::uint32_t& height) const {
    width = static_cast<std::uint32_t>(std::lround(layouts::kPanelWidth * scale));
    height = static_cast<std::uint32_t>(std::lround(layouts::kPanelHeight * scale));
}

void PanelEditor::setScale(double s) {
    scale = s > 0.0 ? s : 1.0;
    if (frame) frame->setZoom(scale);
}

void PanelEditor::syncFromPlugin() {
    for (CControl* control : controls) {
        control->setValueNormalized(
            static_cast<float>(plugin.paramValue(static_cast<std::uint32_t>(control->getTag()))));
        control->invalid();
    }
}

void PanelEditor::clickAt(double x, double y) {
    if (!frame) return;
    MouseDownEvent down(CPoint(x, y), MouseButton::Left);
    frame->dispatchEvent(down);
    MouseUpEvent up(CPoint(x, y), MouseButton::Left);
    frame->dispatchEvent(up);
}

void PanelEditor::buildControls() {
    const ControlNames& names = plugin.activeControlNames();
    const layouts::PanelLayout& layout = layouts::layoutNamed(names.panel);

    for (std::int32_t k = 0; k < layout.knobCount; ++k) {
        const layouts::KnobSpec& place = layout.knobs[k];
        const int pot = potIndexFor(static_cast<std::uint32_t>(place.id));
        const ControlKind kind = names.potKind(pot);
        if (kind == ControlKind::None) continue;
        if (kind == ControlKind::SwToggle) {
            const ControlNames::PotPlace& named = names.pots[static_cast<size_t>(pot)];
            addToggle(place, kind, named.switchUp, named.switchDown);
            continue;
        }
        if (kind == ControlKind::PotToggle || kind == ControlKind::Mode) {
            addToggle(place, kind, -1, -1);
            continue;
        }
        // A knob (ControlKind::Pot).
        const std::string key = std::string(place.image) + "@" + std::to_string(place.size);
        FrameList& frames = frameCache[key];
        if (frames.empty()) {
            SharedPointer<CBitmap> picture = loadImage(place.image, false);
            frames = makeRotationFrames(picture, kKnobFrameCount, 0.0, kKnobHalfSweepDegrees, place.size);
        }
        auto* knob = new RotaryKnob(centredRect(place.x, place.y, place.size, place.size), this, place.id, frames);
        frame->addView(knob);
        controls.push_back(knob);
    }

    for (std::int32_t f = 0; f < layout.footswitchCount; ++f) {
        const layouts::FootswitchSpec& place = layout.footswitches[f];
        CBitmap* picture = place.leftImage ? leftFootswitchImage.get() : rightFootswitchImage.get();
        auto* footswitch = new FootswitchView(centredRect(place.x, place.y, place.width, place.height), this, place.id,
                                              picture, place.momentary);
        frame->addView(footswitch);
        controls.push_back(footswitch);
    }

    for (std::int32_t l = 0; l < layout.ledCount && l < 2; ++l) {
        const layouts::LedSpec& place = layout.leds[l];
        const double side = ledViewSide(place.diameter);
        auto* led = new LedView(centredRect(place.x, place.y, side, side), place.colour, place.diameter);
        leds[l] = led;
        if (names.combinedLeds) led->setBiColour(kSecondLedColour, kBothLedColour);
        frame->addView(led);
    }
}

void PanelEditor::addToggle(const layouts::KnobSpec& place, ControlKind kind, std::int32_t switchUp,
                            std::int32_t switchDown) {
    const int modes = plugin.selectedBankModeCount();
    const CPoint size = toggleViewSize(toggleMidImage, place.size);
    const std::int32_t tag = kind == ControlKind::Mode ? static_cast<std::int32_t>(kParamMode) : place.id;
    const std::int32_t positions = (kind == ControlKind::Mode && modes < 3) ? 2 : 3;
    auto* view = new ToggleView(centredRect(place.x, place.y, size.x, size.y), this, tag, toggleUpImage, toggleMidImage,
                                toggleDownImage, positions);
    frame->addView(view);
    const std::int32_t pot = potIndexFor(static_cast<std::uint32_t>(place.id));
    toggles.push_back(ToggleBinding{view, kind, pot, switchUp, switchDown});
}

int PanelEditor::wantedPosition(const ToggleBinding& binding) const {
    if (binding.kind == ControlKind::Mode) {
        const long mode = std::lround(plugin.paramValue(kParamMode));
        if (binding.view->positionCount == 2) return positionForMode(kModeForTwoPositions, mode);
        return positionForMode(kModeForPosition, mode);
    }
    if (binding.kind == ControlKind::PotToggle) {
        const double v = plugin.paramValue(potParamIdFor(binding.potIndex));
        int nearest = 0;
        for (int p = 1; p < 3; ++p) {
            if (std::fabs(kPotForPosition[p] - v) < std::fabs(kPotForPosition[nearest] - v)) nearest = p;
        }
        return nearest;
    }
    const auto switchOn = [this](std::int32_t index) {
        return index >= 0 && plugin.paramValue(switchParamIdFor(index)) >= 0.5;
    };
    if (switchOn(binding.switchUp)) return 0;
    if (switchOn(binding.switchDown)) return 2;
    return 1;
}

void PanelEditor::onTimer() {
    float duty[2] = {0.f, 0.f};
    plugin.readUserDuty(duty);
    if (plugin.activeControlNames().combinedLeds) {
        for (LedView* led : leds) {
            if (led) led->setBrightness(duty[0], duty[1]);
        }
    } else {
        if (leds[0]) leds[0]->setBrightness(duty[0]);
        if (leds[1]) leds[1]->setBrightness(duty[1]);
    }

    for (const ToggleBinding& binding : toggles) {
        if (binding.view == nullptr || binding.view == editedControl) continue;
        const int wanted = wantedPosition(binding);
        if (wanted >= 0 && wanted != binding.view->position()) binding.view->setPosition(wanted);
    }

    for (CControl* control : controls) {
        if (control == editedControl) continue;
        const auto v = static_cast<float>(plugin.paramValue(static_cast<std::uint32_t>(control->getTag())));
        if (std::fabs(v - control->getValueNormalized()) > kValueTolerance) {
            control->setValueNormalized(v);
            control->invalid();
        }
    }
}

void PanelEditor::valueChanged(CControl* control) {
    const std::int32_t tag = control->getTag();
    const auto binding =
        std::find_if(toggles.begin(), toggles.end(), [control](const ToggleBinding& b) { return b.view == control; });
    if (binding != toggles.end()) {
        const int p = binding->view->position();
        const int c = std::clamp(p, 0, 2);
        if (binding->kind == ControlKind::SwToggle) {
            if (binding->switchUp >= 0)
                plugin.panelEditSetValue(switchParamIdFor(binding->switchUp), p <= 0 ? 1.0 : 0.0);
            if (binding->switchDown >= 0)
                plugin.panelEditSetValue(switchParamIdFor(binding->switchDown), p >= 2 ? 1.0 : 0.0);
        } else if (binding->kind == ControlKind::PotToggle) {
            plugin.panelEditSetValue(potParamIdFor(binding->potIndex), kPotForPosition[c]);
        } else if (binding->kind == ControlKind::Mode) {
            if (binding->view->positionCount == 2) {
                // Never a mode the bank lacks: a bank of one mode has mode 0 only.
                const int lastMode = plugin.selectedBankModeCount() - 1;
                const int mode = std::min(kModeForTwoPositions[std::clamp(p, 0, 1)], std::max(lastMode, 0));
                plugin.panelEditSetValue(kParamMode, mode);
            } else {
                plugin.panelEditSetValue(kParamMode, kModeForPosition[c]);
            }
        }
        return;
    }

    const double v = control->getValueNormalized();
    plugin.panelEditSetNormalized(static_cast<std::uint32_t>(tag), v);
    const int switchIndex = switchIndexFor(static_cast<std::uint32_t>(tag));
    if (v >= 0.5 && switchIndex >= 0) plugin.triggerSwitch(switchIndex);
}

void PanelEditor::controlBeginEdit(CControl* control) {
    editedControl = control;
    plugin.panelEditBegin(static_cast<std::uint32_t>(control->getTag()));
}

void PanelEditor::controlEndEdit(CControl* control) {
    if (editedControl == control) editedControl = nullptr;
    plugin.panelEditEnd(static_cast<std::uint32_t>(control->getTag()));
}

} // namespace fxcoreplug
