// Contact sheets of the panel layouts, for looking at the panels without a
// host.
//
// Usage: contact_sheet <folder>
//
// Writes <layout name>.png into the folder for every panel layout, at scale
// 2: the panel picture with its knobs (at the angle of frame 64 of the
// editor's 128), the mode toggle in its middle position on the panels that
// have one, the footswitches, and the LEDs fully lit, all drawn by the
// editor's own views. The sheets are written together by the tools' rule
// (OutputFile.h), once every one is drawn: a run that fails (a full disk)
// leaves the pictures that were in the folder as they were.

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "FootswitchView.h"
#include "ImageBitmaps.h"
#include "LedView.h"
#include "OutputFile.h"
#include "PanelLayouts.h"
#include "PanelPlacement.h"
#include "ParamIds.h"
#include "RotaryKnob.h"
#include "RotationFrames.h"
#include "ToggleView.h"
#include "ToolMain.h"
#include "ToolMessages.h"
#include "ToolkitSession.h"
#include "vstgui/lib/cgraphicstransform.h"
#include "vstgui/lib/coffscreencontext.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace {

using namespace VSTGUI;
using namespace fxcoreplug;
using namespace fxcoreplug::layouts;

const fxcore::ToolDescription kContactSheet{
    "contact_sheet", "usage: contact_sheet folder\n",
    "Writes <layout>.png into the folder for every panel layout, at scale 2: the\n"
    "panel with its knobs, mode toggle, footswitches and lit LEDs, drawn by the\n"
    "editor's own views, without a host. The pictures are written together, only\n"
    "once all are drawn.\n"
    "Exit status: 0 success, 1 a sheet that cannot be drawn or written, 2 wrong\n"
    "use.\n"};

constexpr double kSheetScale = 2.0;
constexpr std::int32_t kShownFrame = 64;
// Where the pedals of these layouts have their mode toggle.
constexpr const char* kModeToggleLayouts[] = {"quessel-delay-classic", "solvey-tavrin-classic"};
constexpr std::uint32_t kModeTogglePlace = potParamIdFor(4);

bool hasModeToggle(const PanelLayout& layout) {
    for (const char* name : kModeToggleLayouts) {
        if (std::string(name) == layout.name) return true;
    }
    return false;
}

// The frame the editor would show for the value 64/127, rendered alone: a
// single frame is drawn at the angle -offset, so the offset is minus the
// angle of frame 64 of 128.
FrameList shownKnobFrame(const char* image, double size) {
    const double t = 2.0 * (static_cast<double>(kShownFrame) / (kKnobFrameCount - 1)) - 1.0;
    auto picture = loadImage(image, false);
    return makeRotationFrames(picture, 1, -(t * kKnobHalfSweepDegrees), kKnobHalfSweepDegrees, size);
}

void drawOnce(CDrawContext& context, SharedPointer<CView> view) { view->draw(&context); }

// The layout's panel picture and its controls, in points.
void drawPanel(CDrawContext& context, const PanelLayout& layout) {
    context.setFillColor(CColor(0, 0, 0, 255));
    context.drawRect(CRect(0, 0, layout.width, layout.height), kDrawFilled);
    if (auto panel = loadImage(layout.panelImage, false))
        context.drawBitmap(panel, CRect(0, 0, panel->getWidth(), panel->getHeight()));

    auto toggleUp = loadImage("toggle-up", false);
    auto toggleMid = loadImage("toggle-mid", false);
    auto toggleDown = loadImage("toggle-down", false);
    std::map<std::string, FrameList> knobFrames;
    for (std::int32_t i = 0; i < layout.knobCount; ++i) {
        const KnobSpec& knob = layout.knobs[i];
        if (hasModeToggle(layout) && static_cast<std::uint32_t>(knob.id) == kModeTogglePlace) {
            const CPoint size = toggleViewSize(toggleMid, knob.size);
            drawOnce(context, makeOwned<ToggleView>(centredRect(knob.x, knob.y, size.x, size.y), nullptr, kParamMode,
                                                    toggleUp, toggleMid, toggleDown, 3));
            continue;
        }
        const std::string key = std::string(knob.image) + "@" + std::to_string(knob.size);
        auto found = knobFrames.find(key);
        if (found == knobFrames.end()) found = knobFrames.emplace(key, shownKnobFrame(knob.image, knob.size)).first;
        drawOnce(context, makeOwned<RotaryKnob>(centredRect(knob.x, knob.y, knob.size, knob.size), nullptr, knob.id,
                                                found->second));
    }

    auto leftFootswitch = loadImage("left-footswitch", false);
    auto rightFootswitch = loadImage("right-footswitch", false);
    for (std::int32_t i = 0; i < layout.footswitchCount; ++i) {
        const FootswitchSpec& footswitch = layout.footswitches[i];
        drawOnce(context,
                 makeOwned<FootswitchView>(
                     centredRect(footswitch.x, footswitch.y, footswitch.width, footswitch.height), nullptr,
                     footswitch.id, footswitch.leftImage ? leftFootswitch : rightFootswitch, footswitch.momentary));
    }

    for (std::int32_t i = 0; i < layout.ledCount; ++i) {
        const LedSpec& led = layout.leds[i];
        const double side = ledViewSide(led.diameter);
        auto view = makeOwned<LedView>(centredRect(led.x, led.y, side, side), led.colour, led.diameter);
        view->setBrightness(1.f);
        drawOnce(context, view);
    }
}

// The layout's sheet as PNG bytes; empty when it cannot be drawn.
std::string drawSheet(const PanelLayout& layout) {
    // A scale-1 context of the sheet's pixel size drawn through a scale-2
    // transform: the scale-2 pictures land pixel for pixel.
    auto context = COffscreenContext::create(CPoint(layout.width * kSheetScale, layout.height * kSheetScale), 1.0);
    if (!context) return {};
    context->beginDraw();
    {
        CDrawContext::Transform sheetScale(*context, CGraphicsTransform().scale(kSheetScale, kSheetScale));
        drawPanel(*context, layout);
    }
    context->endDraw();
    const auto png =
        getPlatformFactory().createBitmapMemoryPNGRepresentation(context->getBitmap()->getPlatformBitmap());
    return std::string(reinterpret_cast<const char*>(png.data()), png.size());
}

int writeSheets(const std::vector<std::string>& args) {
    fxcore::refuseOptions(args);
    if (args.size() > 1)
        throw fxcore::UsageError("more than one folder given: '" + args[0] + "' and '" + args[1] + "'");
    const std::string& folder = args[0];
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return fxcore::failWith(1, "cannot write into '" + folder + "': " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return fxcore::failWith(1, "'" + folder + "' is not a folder");

    const ToolkitSession toolkit;
    std::vector<std::pair<std::string, std::string>> sheets;
    for (const PanelLayout& layout : kPanels) {
        std::string png = drawSheet(layout);
        if (png.empty()) return fxcore::failWith(1, std::string("could not draw the sheet of ") + layout.name);
        sheets.emplace_back(folder + "/" + layout.name + ".png", std::move(png));
    }
    std::vector<std::string> outputs;
    for (const auto& sheet : sheets) outputs.push_back(sheet.first);
    std::string error;
    if (const std::string problem = fxcore::outputProblem(outputs, {}); !problem.empty())
        return fxcore::failWith(1, problem);
    if (!fxcore::writeOutputs(sheets, error)) return fxcore::failWith(1, error);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return fxcore::runTool(kContactSheet, argc, argv, writeSheets); }
