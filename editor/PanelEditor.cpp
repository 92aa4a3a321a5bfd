/*
 * Builds the pedal panel in a VSTGUI frame from the layout that the running program's control
 * names select, and keeps it in step with the plug-in through PanelPlugin. open() loads the
 * pictures and builds each knob place as a knob or a toggle, then the footswitches and up to two
 * LEDs. It records every control in controls_ and each toggle's meaning in toggles_, then starts a
 * timer whose onTimer() pulls LED duty and parameter values into the views. Edits come back
 * through the IControlListener callbacks: begin marks the edited tag so the refresh skips it,
 * valueChanged turns a lever position or a normalized value into panel-edit calls, and end clears
 * the mark. close(), which the destructor also calls, releases the timer, views and pictures.
 */
#include "PanelEditor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "FootswitchView.h"
#include "FrameEmbedding.h"
#include "ImageBitmaps.h"
#include "LedView.h"
#include "PanelLayouts.h"
#include "PanelPlacement.h"
#include "ParamIds.h"
#include "RotaryKnob.h"
#include "ToggleView.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/events.h"

namespace fxcoreplug {

using namespace VSTGUI;

namespace {

// About 30 refresh ticks a second (1000 / 33 ≈ 30.3).
constexpr std::uint32_t kRefreshMs = 33;
// Combined LEDs: green while the second output leads, amber while both are on.
constexpr CColor kSecondLedColour{90, 255, 90, 255};
constexpr CColor kBothLedColour{255, 190, 60, 255};

// A change smaller than this is not worth a redraw.
constexpr float kValueTolerance = 0.0001f;

// The pictures of the footswitches and of the toggle lever's positions.
constexpr const char* kLeftFootswitchPicture = "left-footswitch";
constexpr const char* kRightFootswitchPicture = "right-footswitch";
// The toggle names are loaded as pictures in open() and are also what shown() reports as a lever's
// picture, so changing one changes both.
constexpr const char* kToggleUpPicture = "toggle-up";
constexpr const char* kToggleMidPicture = "toggle-mid";
constexpr const char* kToggleDownPicture = "toggle-down";

// Lever position (0 up, 1 middle, 2 down) to value: the mode a
// three-position mode toggle selects, and the pot value a pot toggle sets.
constexpr std::int32_t kModeForPosition[3] = {2, 0, 1};
// Traced: a pot toggle set up writes 0.5, middle writes 1.0 and down writes 0.0. A mode toggle up
// selects mode 2, middle mode 0 and down mode 1.
constexpr double kPotForPosition[3] = {0.5, 1.0, 0.0};
// A two-position mode toggle (a bank of fewer than three modes) is the
// three-position lever without its top position: up is mode 0 (the middle's),
// down mode 1 (the down position's).
constexpr std::int32_t kModeForTwoPositions[2] = {0, 1};

// The inverse of a lever's mode table: the position that selects `mode`, -1
// when no position does.
template <std::size_t Positions>
constexpr int positionForMode(const std::int32_t (&modeForPosition)[Positions], long mode) {
    // Linear scan, first match wins: positionForMode(kModeForPosition, 1) returns 2. Mode 3
    // returns -1, which onTimer takes as "leave the lever where it is".
    for (std::size_t p = 0; p < Positions; ++p) {
        if (modeForPosition[p] == mode) return static_cast<int>(p);
    }
    return -1;
}

} // namespace

// Only stores the reference, and nothing is built until open(), so the plug-in must outlive the
// editor.
PanelEditor::PanelEditor(PanelPlugin& plugin) : plugin_(plugin) {}

// close() leaves an unopened editor untouched, so the destructor can call it unconditionally.
PanelEditor::~PanelEditor() { close(); }

bool PanelEditor::open(void* parent) {
    if (frame_) return true;
    // buildControls looks the layout up again from the same names, so both agree as long as the
    // running program does not change in between.
    const layouts::PanelLayout& layout = layouts::layoutNamed(plugin_.activeControlNames().panel);

    // Sized in panel points; the zoom is applied only once the frame has a window.
    frame_ = new CFrame(CRect(0, 0, layout.width, layout.height), nullptr);
    // Without a window (no X server, a parent the platform refuses) the
    // editor stays closed, as it was before the call.
    if (!openFrameInParent(*frame_, parent)) {
        // The frame created above is released and frame_ returns to null, so isOpen() stays false.
        closeFrame(*frame_);
        frame_ = nullptr;
        return false;
    }
    // A scale set with setScale() before open() was only stored and takes effect here.
    frame_->setZoom(scale_);

    // Every knob turns by dragging straight up or down.
    CFrame::kDefaultKnobMode = kLinearMode;

    // Loaded before buildControls because the footswitches and toggles are handed these bitmaps; a
    // missing background is simply not set below.
    background_ = loadImage(layout.panelImage, false);
    leftFootswitchImage_ = loadImage(kLeftFootswitchPicture, false);
    rightFootswitchImage_ = loadImage(kRightFootswitchPicture, false);
    toggleUpImage_ = loadImage(kToggleUpPicture, false);
    toggleMidImage_ = loadImage(kToggleMidPicture, false);
    toggleDownImage_ = loadImage(kToggleDownPicture, false);
    if (background_) frame_->setBackground(background_);

    buildControls();
    // Toggles get their first position on the first timer tick, up to 33 ms after the knobs and
    // footswitches.
    syncFromPlugin();

    // Repeats every kRefreshMs and starts at once. The lambda captures this, so close() releases
    // the timer before anything else.
    timer_ = makeOwned<CVSTGUITimer>([this](CVSTGUITimer*) { onTimer(); }, kRefreshMs, true);

    frame_->invalidRect(frame_->getViewSize());
    frame_->setDirty(false);
    return true;
}

void PanelEditor::close() {
    // The timer goes first so no tick reaches views being released. The raw pointers in controls_
    // and leds_ are dropped before closeFrame releases the views they point at.
    timer_ = nullptr;
    controls_.clear();
    // Cleared so that after a reopen the refresh does not skip a control whose edit never ended.
    editedTag_.reset();
    leds_[0] = leds_[1] = nullptr;
    if (frame_) {
        closeFrame(*frame_);
        frame_ = nullptr;
    }
    toggles_.clear();
    // Knob frames are rebuilt on the next open, whose layout may use other pictures or sizes.
    frameCache_.clear();
    background_ = nullptr;
    leftFootswitchImage_ = nullptr;
    rightFootswitchImage_ = nullptr;
    toggleUpImage_ = nullptr;
    toggleMidImage_ = nullptr;
    toggleDownImage_ = nullptr;
}

void PanelEditor::getSize(std::uint32_t& width, std::uint32_t& height) const {
    // lround rounds halves away from zero: a width of 201 at scale 1.5 gives 301.5, reported as
    // 302.
    width = static_cast<std::uint32_t>(std::lround(layouts::kPanelWidth * scale_));
    height = static_cast<std::uint32_t>(std::lround(layouts::kPanelHeight * scale_));
}

void PanelEditor::setScale(double s) {
    scale_ = s > 0.0 ? s : 1.0;
    // Applied directly while open; otherwise kept for open().
    if (frame_) frame_->setZoom(scale_);
}

// Every knob and footswitch set from its parameter at once, the refresh's
// tolerance aside; the toggles are left to the refresh.
void PanelEditor::syncFromPlugin() {
    // A knob's or footswitch's tag is its parameter id, and those parameters run 0..1, so the raw
    // value serves as the normalized one. The mode toggle's value is a mode number and is not sent
    // this way.
    for (const PlacedControl& placed : controls_) {
        if (placed.type == ShownControl::Type::Toggle) continue;
        CControl* control = placed.view;
        control->setValueNormalized(
            static_cast<float>(plugin_.paramValue(static_cast<std::uint32_t>(control->getTag()))));
        control->invalid();
    }
}

void PanelEditor::buildControls() {
    const ControlNames& names = plugin_.activeControlNames();
    const layouts::PanelLayout& layout = layouts::layoutNamed(names.panel);

    for (std::int32_t k = 0; k < layout.knobCount; ++k) {
        const layouts::KnobSpec& place = layout.knobs[k];
        // What the running program puts at this place comes from the pot index of the place's id.
        const int pot = potIndexFor(static_cast<std::uint32_t>(place.id));
        const ControlKind kind = names.potKind(pot);
        // An unused place gets no view; the background shows through.
        if (kind == ControlKind::None) continue;
        if (kind == ControlKind::SwToggle) {
            const ControlNames::PotPlace& named = names.pots[static_cast<size_t>(pot)];
            addToggle(place, kind, named.switchUp, named.switchDown);
            continue;
        }
        if (kind == ControlKind::PotToggle || kind == ControlKind::Mode) {
            // Pot and mode toggles set no switches, so both switch indices are -1.
            addToggle(place, kind, -1, -1);
            continue;
        }
        // A knob (ControlKind::Pot).
        const std::string key = std::string(place.image) + "@" + std::to_string(place.size);
        FrameList& frames = frameCache_[key];
        // operator[] inserts an empty list the first time a key is seen; an empty list means its
        // frames are not built yet.
        if (frames.empty()) {
            SharedPointer<CBitmap> picture = loadImage(place.image, false);
            frames = makeRotationFrames(picture, kKnobFrameCount, 0.0, kKnobHalfSweepDegrees, place.size);
        }
        // Tagged with the place's id, which valueChanged sends on as the parameter id.
        auto* knob = new RotaryKnob(centredRect(place.x, place.y, place.size, place.size), this, place.id, frames);
        // The frame takes ownership of the view; controls_ keeps a raw pointer that is valid until
        // closeFrame.
        frame_->addView(knob);
        controls_.push_back(PlacedControl{knob, ShownControl::Type::Knob, place.image});
    }

    for (std::int32_t f = 0; f < layout.footswitchCount; ++f) {
        const layouts::FootswitchSpec& place = layout.footswitches[f];
        // A raw bitmap pointer, kept alive by the editor's own SharedPointer until close().
        CBitmap* picture = place.leftImage ? leftFootswitchImage_.get() : rightFootswitchImage_.get();
        auto* footswitch = new FootswitchView(centredRect(place.x, place.y, place.width, place.height), this, place.id,
                                              picture, place.momentary);
        frame_->addView(footswitch);
        controls_.push_back(PlacedControl{footswitch, ShownControl::Type::Footswitch,
                                          place.leftImage ? kLeftFootswitchPicture : kRightFootswitchPicture});
    }

    // Only two slots, matching the two user outputs; LED specs beyond the second are ignored.
    for (std::int32_t l = 0; l < layout.ledCount && l < 2; ++l) {
        const layouts::LedSpec& place = layout.leds[l];
        const double side = ledViewSide(place.diameter);
        auto* led = new LedView(centredRect(place.x, place.y, side, side), place.colour, place.diameter);
        leds_[l] = led;
        // Combined LEDs are each fed both outputs' duty in onTimer.
        if (names.combinedLeds) led->setBiColour(kSecondLedColour, kBothLedColour);
        frame_->addView(led);
    }
}

void PanelEditor::addToggle(const layouts::KnobSpec& place, ControlKind kind, std::int32_t switchUp,
                            std::int32_t switchDown) {
    // Read once: the lever keeps this position count until the panel is rebuilt.
    const int modes = plugin_.selectedBankModeCount();
    const CPoint size = toggleViewSize(toggleMidImage_, place.size);
    // The mode toggle is tagged kParamMode, so control(kParamMode) finds it and edits mark that
    // parameter. Switch and pot toggles keep the place's id.
    const std::int32_t tag = kind == ControlKind::Mode ? static_cast<std::int32_t>(kParamMode) : place.id;
    // A bank of three modes gives three positions; a bank of one or two modes gives two.
    const std::int32_t positions = (kind == ControlKind::Mode && modes < 3) ? 2 : 3;
    auto* view = new ToggleView(centredRect(place.x, place.y, size.x, size.y), this, tag, toggleUpImage_,
                                toggleMidImage_, toggleDownImage_, positions);
    frame_->addView(view);
    // The picture name stays empty here because shown() derives it from the lever being shown.
    controls_.push_back(PlacedControl{view, ShownControl::Type::Toggle, {}});
    const std::int32_t pot = potIndexFor(static_cast<std::uint32_t>(place.id));
    toggles_.push_back(ToggleBinding{view, kind, pot, switchUp, switchDown});
}

int PanelEditor::wantedPosition(const ToggleBinding& binding) const {
    if (binding.kind == ControlKind::Mode) {
        // lround maps a mode value of 1.6 to 2, which on a three-position lever is position 0
        // (up).
        const long mode = std::lround(plugin_.paramValue(kParamMode));
        // Mode 2 is missing from the two-position table, so the lever is left alone (-1).
        if (binding.view->positionCount == 2) return positionForMode(kModeForTwoPositions, mode);
        return positionForMode(kModeForPosition, mode);
    }
    if (binding.kind == ControlKind::PotToggle) {
        const double v = plugin_.paramValue(potParamIdFor(binding.potIndex));
        int nearest = 0;
        for (int p = 1; p < 3; ++p) {
            // A strict < keeps the earlier position on a tie: 0.75 is as close to 0.5 as to 1.0,
            // so the lever goes up (0).
            if (std::fabs(kPotForPosition[p] - v) < std::fabs(kPotForPosition[nearest] - v)) nearest = p;
        }
        return nearest;
    }
    // An index of -1 counts as off. With both switches on, up wins because it is checked first;
    // with neither on, the lever sits in the middle.
    const auto switchOn = [this](std::int32_t index) {
        return index >= 0 && plugin_.paramValue(switchParamIdFor(index)) >= 0.5;
    };
    if (switchOn(binding.switchUp)) return 0;
    if (switchOn(binding.switchDown)) return 2;
    return 1;
}

const PanelEditor::ToggleBinding* PanelEditor::bindingOf(const CControl* control) const {
    // Returns a pointer into toggles_, which stays valid until close() clears the vector.
    const auto binding =
        std::find_if(toggles_.begin(), toggles_.end(), [control](const ToggleBinding& b) { return b.view == control; });
    return binding == toggles_.end() ? nullptr : &*binding;
}

// Compared by tag, so every control that shares the edited tag is skipped.
bool PanelEditor::isEdited(const CControl* control) const { return editedTag_ && *editedTag_ == control->getTag(); }

void PanelEditor::onTimer() {
    float duty[2] = {0.f, 0.f};
    plugin_.readUserDuty(duty);
    // Combined: each LED gets both fractions and picks its colour itself. Otherwise LED 0 shows
    // USER0 and LED 1 shows USER1.
    if (plugin_.activeControlNames().combinedLeds) {
        for (LedView* led : leds_) {
            if (led) led->setBrightness(duty[0], duty[1]);
        }
    } else {
        if (leds_[0]) leds_[0]->setBrightness(duty[0]);
        if (leds_[1]) leds_[1]->setBrightness(duty[1]);
    }

    for (const ToggleBinding& binding : toggles_) {
        if (isEdited(binding.view)) continue;
        const int wanted = wantedPosition(binding);
        // A lever is moved only when its target is known and differs, so an unchanged lever is not
        // redrawn.
        if (wanted >= 0 && wanted != binding.view->position()) binding.view->setPosition(wanted);
    }

    for (const PlacedControl& placed : controls_) {
        CControl* control = placed.view;
        if (placed.type == ShownControl::Type::Toggle || isEdited(control)) continue;
        const auto v = static_cast<float>(plugin_.paramValue(static_cast<std::uint32_t>(control->getTag())));
        // A value of 0.50004 against a shown 0.5 differs by 0.00004, under the tolerance, so
        // nothing is redrawn.
        if (std::fabs(v - control->getValueNormalized()) > kValueTolerance) {
            control->setValueNormalized(v);
            control->invalid();
        }
    }
}

void PanelEditor::dispatch(Event& event) {
    if (frame_) frame_->dispatchEvent(event);
}

void PanelEditor::clickAt(double x, double y, Button button) {
    // Any button other than Right is sent as the left button.
    const MouseButton pressed = button == Button::Right ? MouseButton::Right : MouseButton::Left;
    MouseDownEvent down(CPoint(x, y), pressed);
    dispatch(down);
    MouseUpEvent up(CPoint(x, y), pressed);
    dispatch(up);
}

void PanelEditor::pressAt(double x, double y) {
    MouseDownEvent down(CPoint(x, y), MouseButton::Left);
    dispatch(down);
}

void PanelEditor::dragTo(double x, double y) {
    MouseMoveEvent move(CPoint(x, y), MouseButton::Left);
    dispatch(move);
}

void PanelEditor::releaseAt(double x, double y) {
    MouseUpEvent up(CPoint(x, y), MouseButton::Left);
    dispatch(up);
}

ShownControl PanelEditor::shown(const PlacedControl& placed) const {
    const CControl& control = *placed.view;
    // The defaults (frame 0, one frame, no bitmap, not momentary) are what a footswitch reports
    // apart from its bitmap and momentary flag; knobs and toggles overwrite them below.
    ShownControl s{placed.type,
                   control.getTag(),
                   control.getViewSize(),
                   control.getValueNormalized(),
                   placed.picture,
                   0,
                   1,
                   nullptr,
                   false};
    if (const auto* knob = dynamic_cast<const RotaryKnob*>(&control)) {
        s.frameCount = static_cast<int>(knob->frames.size());
        s.frame = knob->shownFrame();
        // A negative frame from shownFrame() leaves the bitmap null.
        if (s.frame >= 0) s.bitmap = knob->frames[static_cast<size_t>(s.frame)];
    } else if (const auto* toggle = dynamic_cast<const ToggleView*>(&control)) {
        s.frameCount = toggle->positionCount;
        s.frame = toggle->position();
        s.bitmap = toggle->shownPicture();
        const ToggleView::Lever lever = toggle->shownLever();
        // The name follows the lever the view draws, replacing the empty name stored for toggles.
        s.picture = lever == ToggleView::Lever::Up     ? kToggleUpPicture
                    : lever == ToggleView::Lever::Down ? kToggleDownPicture
                                                       : kToggleMidPicture;
    } else if (const auto* footswitch = dynamic_cast<const FootswitchView*>(&control)) {
        s.bitmap = footswitch->image;
        s.momentary = footswitch->momentary;
    }
    return s;
}

std::vector<ShownControl> PanelEditor::controls() const {
    std::vector<ShownControl> all;
    for (const PlacedControl& placed : controls_) all.push_back(shown(placed));
    return all;
}

std::optional<ShownControl> PanelEditor::control(std::int32_t tag) const {
    for (const PlacedControl& placed : controls_) {
        // The first control with this tag is returned; the mode toggle is found by kParamMode.
        if (placed.view->getTag() == tag) return shown(placed);
    }
    return std::nullopt;
}

std::vector<ShownLed> PanelEditor::leds() const {
    std::vector<ShownLed> shownLeds;
    for (const LedView* led : leds_) {
        if (!led) continue;
        // litColour is the LED's shown colour when two-coloured, its plain colour otherwise.
        shownLeds.push_back(ShownLed{led->getViewSize(), led->colour, led->biColour, led->secondColour, led->bothColour,
                                     led->biColour ? led->shownColour : led->colour, led->brightness});
    }
    return shownLeds;
}

SharedPointer<CBitmap> PanelEditor::panelPicture() const { return frame_ ? frame_->getBackground() : nullptr; }

void PanelEditor::valueChanged(CControl* control) {
    const std::int32_t tag = control->getTag();
    // Toggles send values in the parameter's own range and return early, so they never reach the
    // normalized path or trigger a switch.
    if (const ToggleBinding* binding = bindingOf(control)) {
        const int p = binding->view->position();
        // Clamped only to index the three-entry tables; the switch comparisons below use p itself.
        const int c = std::clamp(p, 0, 2);
        // Up (0) sets the up switch to 1 and the down switch to 0, middle (1) sets both to 0, and
        // down (2) sets the up switch to 0 and the down switch to 1.
        if (binding->kind == ControlKind::SwToggle) {
            if (binding->switchUp >= 0)
                plugin_.panelEditSetValue(switchParamIdFor(binding->switchUp), p <= 0 ? 1.0 : 0.0);
            if (binding->switchDown >= 0)
                plugin_.panelEditSetValue(switchParamIdFor(binding->switchDown), p >= 2 ? 1.0 : 0.0);
        } else if (binding->kind == ControlKind::PotToggle) {
            plugin_.panelEditSetValue(potParamIdFor(binding->potIndex), kPotForPosition[c]);
        } else if (binding->kind == ControlKind::Mode) {
            if (binding->view->positionCount == 2) {
                // Never a mode the bank lacks: a bank of one mode has mode 0 only.
                const int lastMode = plugin_.selectedBankModeCount() - 1;
                // Traced: in a bank of one mode, lastMode is 0, so lever down gives min(1, 0) = 0,
                // which is mode 0. In a bank of two modes the same lever gives mode 1.
                const int mode = std::min(kModeForTwoPositions[std::clamp(p, 0, 1)], std::max(lastMode, 0));
                plugin_.panelEditSetValue(kParamMode, mode);
            } else {
                plugin_.panelEditSetValue(kParamMode, kModeForPosition[c]);
            }
        }
        return;
    }

    const double v = control->getValueNormalized();
    plugin_.panelEditSetNormalized(static_cast<std::uint32_t>(tag), v);
    // Knobs have no switch index (negative), so only a footswitch press at 0.5 or more fires
    // triggerSwitch after its value. Its release to 0 fires nothing.
    const int switchIndex = switchIndexFor(static_cast<std::uint32_t>(tag));
    if (v >= 0.5 && switchIndex >= 0) plugin_.triggerSwitch(switchIndex);
}

void PanelEditor::controlBeginEdit(CControl* control) {
    // Only one edit is tracked: a second begin replaces the marked tag.
    editedTag_ = control->getTag();
    plugin_.panelEditBegin(static_cast<std::uint32_t>(control->getTag()));
}

void PanelEditor::controlEndEdit(CControl* control) {
    // The mark is cleared only when it is this control's, so an end that comes after another
    // control's begin leaves that edit marked; the plug-in's end is sent either way.
    if (isEdited(control)) editedTag_.reset();
    plugin_.panelEditEnd(static_cast<std::uint32_t>(control->getTag()));
}

} // namespace fxcoreplug
