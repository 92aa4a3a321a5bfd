// Shows a built CLAP bundle's editor in a window on $DISPLAY, lets it run
// with audio for a moment (so that the firmware lights its LED), and writes
// what the window shows as a PNG file.
//
//   panel_screenshot <bundle.clap> <picture.png>

#include "AudioBlock.h"
#include "ClapBundle.h"
#include "EditorWindow.h"
#include "HostContext.h"
#include "MainLoop.h"
#include "PluginInstance.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <bundle.clap> <picture.png>\n", argv[0]);
        return 2;
    }
    std::string error;
    const auto bundle = fxhost::ClapBundle::open(argv[1], error);
    if (!bundle) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fxhost::HostContext host;
    auto plugin = fxhost::PluginInstance::create(*bundle, host, nullptr, error);
    if (!plugin || !plugin->activate(48000.0, 1, 480) || !plugin->startProcessing()) {
        std::fprintf(stderr, "%s\n", error.empty() ? "the plug-in did not start" : error.c_str());
        return 1;
    }
    fxhost::MainLoop loop;
    auto editor = fxhost::EditorWindow::open(*plugin, loop, error);
    if (!editor) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fxhost::AudioBlock block(480);
    editor->run(std::chrono::milliseconds(300), [&] { plugin->process(block.process(480, nullptr, nullptr)); });
    const auto image = editor->window().capture(&error);
    if (!image || !image->writePng(argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
