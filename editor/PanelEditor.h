#pragma once

// The pedal's panel drawn with VSTGUI, tied to the plug-in through the
// PanelPlugin interface: knobs, toggles and footswitches follow the
// parameter values and send the user's edits back through the interface's
// GUI calls; the LEDs glow with the firmware's two user outputs. Created,
// opened, closed and deleted by the plug-in's GUI extension, all on the main
// thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PanelPlugin.h"
#include "RotationFrames.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/vstguibase.h"
#include "vstgui/lib/vstguifwd.h"

namespace fxcoreplug {

class LedView;
class ToggleView;

namespace layouts {
struct KnobSpec;
}

// Lever position (0 up, 1 middle, 2 down) to value: the mode a
// three-position mode toggle selects, and the pot value a pot toggle sets.
inline constexpr std::int32_t kModeForPosition[3] = {2, 0, 1};
inline constexpr double kPotForPosition[3] = {0.5, 1.0, 0.0};
// A two-position mode toggle (a bank of fewer than three modes) is the
// three-position lever without its top position: up is mode 0 (the middle's),
// down mode 1 (the down position's).
inline constexpr std::int32_t kModeForTwoPositions[2] = {0, 1};

// The inverse of a lever's mode table: the position that selects `mode`, -1
// when no position does.
template <std::size_t Positions>
constexpr int positionForMode(const std::int32_t (&modeForPosition)[Positions], long mode) {
    for (std::size_t p = 0; p < Positions; ++p) {
        if (modeForPosition[p] == mode) return static_cast<int>(p);
    }
    return -1;
}

class PanelEditor : public VSTGUI::IControlListener {
public:
    // One toggle built at a knob place.
    struct ToggleBinding {
        ToggleView* view;
        ControlKind kind;        // SwToggle, PotToggle or Mode
        std::int32_t potIndex;   // the pot index of the place's id
        std::int32_t switchUp;   // switch 0..4 on while up; -1 none
        std::int32_t switchDown; // switch 0..4 on while down; -1 none
    };

    explicit PanelEditor(PanelPlugin& plugin);
    ~PanelEditor() override;
    PanelEditor(const PanelEditor&) = delete;
    PanelEditor& operator=(const PanelEditor&) = delete;

    // Builds the panel into the host's parent (an X11 window id on Linux,
    // an NSView on macOS) and starts the refresh timer; true. An editor
    // already open stays as it is (true). False, and the editor stays
    // closed, when the platform gives the panel no window.
    bool open(void* parent);
    // Stops the timer, closes the frame (which releases the views) and
    // drops the pictures and knob frames. Harmless when closed.
    void close();
    // The panel size (every layout's) at the editor's scale, open or not.
    void getSize(std::uint32_t& width, std::uint32_t& height) const;
    // Zoom factor; 1 for zero, a negative number or NaN.
    void setScale(double s);
    // Every knob and footswitch set from its parameter at once.
    void syncFromPlugin();
    // A left click (button down, then up) at a point of the panel, through
    // the frame's event dispatch; nothing while closed. For tests.
    void clickAt(double x, double y);

    // The controls' edits.
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // One tick of the 33 ms refresh: LEDs from the user outputs' duty,
    // toggles and controls from the parameters.
    void onTimer();

    PanelPlugin& plugin;
    VSTGUI::CFrame* frame = nullptr;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> background;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> leftFootswitchImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> rightFootswitchImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> toggleUpImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> toggleMidImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> toggleDownImage;
    // Knob frames by picture name + "@" + knob size: knobs of one picture
    // and size share one set.
    std::map<std::string, FrameList> frameCache;
    std::vector<VSTGUI::CControl*> controls; // knobs and footswitches, in creation order
    VSTGUI::CControl* editedControl = nullptr;
    LedView* leds[2] = {nullptr, nullptr};
    std::vector<ToggleBinding> toggles;
    double scale = 1.0;

private:
    void buildControls();
    void addToggle(const layouts::KnobSpec& place, ControlKind kind, std::int32_t switchUp, std::int32_t switchDown);
    // The lever position that shows the plug-in's current values; -1 to
    // leave the lever where it is.
    int wantedPosition(const ToggleBinding& binding) const;
};

} // namespace fxcoreplug
