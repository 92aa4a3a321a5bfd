// Shows a built CLAP bundle's editor in a window on $DISPLAY, lets it run
// with audio for a moment (so that the firmware lights its LED), and writes
// what the window shows as a PNG file.
//
//   panel_screenshot <bundle.clap> <picture.png>
//
// The picture is written by the tools' rule (OutputFile.h), from the PNG
// encoded in memory: never over the bundle the run loads (whose code would
// be cut from under it), never in place of a file that is no picture (its
// name must end in .png), and a run that fails leaves what was at its path
// as it was. Without an X server the run says why, and that xvfb-run gives
// it one.
// Exit status: 0 written, 1 the display, the plug-in or the file failed,
// 2 wrong use.

#include "AudioBlock.h"
#include "ClapBundle.h"
#include "EditorWindow.h"
#include "HostContext.h"
#include "MainLoop.h"
#include "OutputFile.h"
#include "PluginInstance.h"
#include "ToolMain.h"
#include "ToolMessages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using fxcore::failWith;

const fxcore::ToolDescription kPanelScreenshot{
    "panel_screenshot", "usage: panel_screenshot bundle.clap picture.png\n",
    "Shows the bundle's editor in a window on the X server that DISPLAY names,\n"
    "runs it with audio for a moment (the firmware lights its LED), and writes\n"
    "what the window shows as a PNG picture. Without an X server of your own,\n"
    "xvfb-run -a panel_screenshot bundle.clap picture.png runs it on a private one.\n"
    "Exit status: 0 written, 1 the display, the plug-in or the file failed,\n"
    "2 wrong use.\n"};

bool namedAsPng(const std::string& path) {
    const std::string leaf = path.substr(path.rfind('/') + 1);
    if (leaf.size() <= 4) return false;
    std::string extension = leaf.substr(leaf.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png";
}

int screenshot(const std::vector<std::string>& args) {
    fxcore::refuseOptions(args);
    if (args.size() != 2)
        throw fxcore::UsageError(args.size() < 2
                                     ? "no picture given"
                                     : "one bundle and one picture, not " + std::to_string(args.size()) + " arguments");
    const std::string& bundlePath = args[0];
    const std::string& picture = args[1];
    if (!namedAsPng(picture))
        throw fxcore::UsageError("the picture is written as PNG: its name must end in .png, not '" + picture + "'");
    if (const std::string problem = fxcore::outputProblem({picture}, {bundlePath}); !problem.empty())
        return failWith(2, problem);
    std::string error;
    const auto bundle = fxhost::ClapBundle::open(bundlePath, error);
    if (!bundle) return failWith(1, "cannot load the bundle '" + bundlePath + "': " + error);
    fxhost::HostContext host;
    auto plugin = fxhost::PluginInstance::create(*bundle, host, nullptr, error);
    if (!plugin || !plugin->activate(48000.0, 1, 480) || !plugin->startProcessing())
        return failWith(1, error.empty() ? "the plug-in did not start" : error);
    fxhost::MainLoop loop;
    auto editor = fxhost::EditorWindow::open(*plugin, loop, error);
    if (!editor && !fxhost::X11Window::displayProblem().empty())
        return failWith(1, error + " (xvfb-run -a panel_screenshot ... runs it on a private one)");
    if (!editor) return failWith(1, error);
    fxhost::AudioBlock block(480);
    editor->run(std::chrono::milliseconds(300), [&] { plugin->process(block.process(480, nullptr, nullptr)); });
    const auto image = editor->window().capture(&error);
    std::string png;
    if (!image || !image->encodePng(png, error)) return failWith(1, error);
    if (!fxcore::writeOutputs({{picture, png}}, error)) return failWith(1, error);
    std::printf("%s\n", fxcore::printable(picture).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) { return fxcore::runTool(kPanelScreenshot, argc, argv, screenshot); }
