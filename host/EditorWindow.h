#pragma once

// A plug-in's editor as a host shows it on X11: the plug-in's GUI created
// for the "x11" window API, embedded into a window of the size it asks for,
// and served by the host's main loop.

#include "MainLoop.h"
#include "PluginGui.h"
#include "PluginInstance.h"
#include "X11Window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace fxhost {

class EditorWindow {
public:
    // create, get_size, a window of that size, set_parent and show; the
    // plug-in joins `loop`. Null with an error text when a step fails (the
    // GUI made so far is destroyed).
    static std::unique_ptr<EditorWindow> open(PluginInstance& plugin, MainLoop& loop, std::string& error);
    // Destroys the GUI, then the window; the plug-in leaves the loop.
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    X11Window& window() { return *window_; }
    PluginGui& gui() { return gui_; }

    // Runs the main loop for `duration`, calling `between` (the host's audio,
    // say) before each pass.
    void run(std::chrono::milliseconds duration, const std::function<void()>& between = {});

private:
    EditorWindow(PluginInstance& plugin, MainLoop& loop) : plugin_(plugin), loop_(loop), gui_(plugin.plugin()) {}

    PluginInstance& plugin_;
    MainLoop& loop_;
    PluginGui gui_;
    bool created_ = false;
    std::unique_ptr<X11Window> window_;
};

} // namespace fxhost
