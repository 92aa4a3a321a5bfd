#pragma once

// The pedal's panel drawn with VSTGUI, tied to the plug-in through the
// PanelPlugin interface: knobs, toggles and footswitches follow the
// parameter values and send the user's edits back through the interface's
// panel-edit calls; the LEDs glow with the firmware's two user outputs.
// Created, opened, closed and deleted by the plug-in's GUI extension, all on
// the main thread.
//
// Its views, pictures and timer are its own. From outside, the panel is what
// a person has of it: clicks and drags at points of the panel, and what each
// control and LED shows (ShownControl, ShownLed).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ControlNames.h"
#include "PanelPlugin.h"
#include "RotationFrames.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/vstguibase.h"
#include "vstgui/lib/vstguifwd.h"

namespace fxcoreplug {

class LedView;
class ToggleView;

namespace layouts {
struct KnobSpec;
}

// What one control of the open panel shows.
struct ShownControl {
    enum class Type { Knob, Toggle, Footswitch };
    Type type;
    std::int32_t tag;   // its place's parameter id (a switch toggle's too, which sets switches), or "Mode" for the mode toggle
    VSTGUI::CRect area; // where it stands, in panel points
    float value;        // its value 0..1 (a lever's: its position over its last position)
    // The picture it is drawn from: a knob's cap, the lever picture of the
    // toggle's position ("toggle-up", "toggle-mid", "toggle-down"), the
    // footswitch's.
    std::string picture;
    int frame;      // which of its pictures shows: a knob's turn frame, a lever's position (0 up); 0 for a footswitch
    int frameCount; // a knob's turn frames, a lever's positions (2 or 3); 1 for a footswitch
    VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmap; // what is drawn now; null when the picture is missing
    bool momentary;                                // a footswitch that is on only while held
};

// What one LED of the open panel shows.
struct ShownLed {
    VSTGUI::CRect area;          // in panel points
    VSTGUI::CColor colour;       // its lamp colour; a two-coloured LED's while the first output leads alone
    bool twoColoured;            // built to show both user outputs in colour
    VSTGUI::CColor secondColour; // two-coloured: while the second output leads
    VSTGUI::CColor bothColour;   // two-coloured: while both are on
    VSTGUI::CColor litColour;    // the colour it lights in now
    float brightness;            // 0 dark .. 1 fully lit
};

class PanelEditor : public VSTGUI::IControlListener {
public:
    enum class Button { Left, Right };

    explicit PanelEditor(PanelPlugin& plugin);
    ~PanelEditor() override;
    PanelEditor(const PanelEditor&) = delete;
    PanelEditor& operator=(const PanelEditor&) = delete;

    // Builds the panel of the running program into the host's parent (an
    // X11 window id on Linux, an NSView on macOS), shows every knob and
    // footswitch at its parameter's value, and starts the refresh timer;
    // true. An editor already open stays as it is (true). False, and the
    // editor stays closed, when the platform gives the panel no window.
    bool open(void* parent);
    // Stops the timer, closes the frame (which releases the views) and
    // drops the pictures and knob frames. Harmless when closed.
    void close();
    bool isOpen() const { return frame_ != nullptr; }
    // The panel size (every layout's) at the editor's scale, open or not.
    void getSize(std::uint32_t& width, std::uint32_t& height) const;
    // Zoom factor; 1 for zero, a negative number or NaN.
    void setScale(double s);

    // One tick of the 33 ms refresh, which the editor's timer runs while it
    // is open: LEDs from the user outputs' duty (one read, which starts the
    // next measure), toggles and controls from the parameters, except the
    // control being edited.
    void onTimer();

    // What a person does at a point of the panel (in panel points), sent
    // through the frame's event dispatch as the window system sends it;
    // nothing while closed.
    void clickAt(double x, double y, Button button = Button::Left); // button down, then up
    void pressAt(double x, double y);                               // the left button down
    void dragTo(double x, double y);                                // a move with the left button held
    void releaseAt(double x, double y);                             // the left button up

    // What a person sees of the open panel; nothing while closed. The
    // controls in the panel's order: the knob places' (knobs and toggles),
    // then the footswitches.
    std::vector<ShownControl> controls() const;
    std::optional<ShownControl> control(std::int32_t tag) const;
    std::vector<ShownLed> leds() const;
    // The panel's picture behind the controls; null while closed.
    VSTGUI::SharedPointer<VSTGUI::CBitmap> panelPicture() const;

    // The controls report the user's edits here (VSTGUI's listener): a
    // value goes to the plug-in as a panel edit, a footswitch at 0.5 or more
    // presses its switch, and between begin and end the refresh leaves the
    // edited parameter's control alone.
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

private:
    // One toggle built at a knob place.
    struct ToggleBinding {
        ToggleView* view;
        ControlKind kind;        // SwToggle, PotToggle or Mode
        std::int32_t potIndex;   // the pot index of the place's id
        std::int32_t switchUp;   // switch 0..4 on while up; -1 none
        std::int32_t switchDown; // switch 0..4 on while down; -1 none
    };
    // One control on the panel, with the name of the picture it is drawn
    // from (a toggle's depends on its position).
    struct PlacedControl {
        VSTGUI::CControl* view;
        ShownControl::Type type;
        std::string picture;
    };

    void syncFromPlugin();
    void buildControls();
    void addToggle(const layouts::KnobSpec& place, ControlKind kind, std::int32_t switchUp, std::int32_t switchDown);
    // The lever position that shows the plug-in's current values; -1 to
    // leave the lever where it is.
    int wantedPosition(const ToggleBinding& binding) const;
    const ToggleBinding* bindingOf(const VSTGUI::CControl* control) const;
    bool isEdited(const VSTGUI::CControl* control) const;
    ShownControl shown(const PlacedControl& placed) const;
    void dispatch(VSTGUI::Event& event);

    PanelPlugin& plugin_;
    VSTGUI::CFrame* frame_ = nullptr;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> background_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> leftFootswitchImage_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> rightFootswitchImage_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> toggleUpImage_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> toggleMidImage_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> toggleDownImage_;
    // Knob frames by picture name + "@" + knob size: knobs of one picture
    // and size share one set.
    std::map<std::string, FrameList> frameCache_;
    std::vector<PlacedControl> controls_; // knobs, toggles and footswitches, in the panel's order
    std::vector<ToggleBinding> toggles_;
    LedView* leds_[2] = {nullptr, nullptr};
    // The parameter whose control the user is editing (between begin and
    // end), which the refresh leaves alone.
    std::optional<std::int32_t> editedTag_;
    double scale_ = 1.0;
};

} // namespace fxcoreplug
