#include "EditorWindow.h"

namespace fxhost {

std::unique_ptr<EditorWindow> EditorWindow::open(PluginInstance& plugin, MainLoop& loop, std::string& error) {
    std::unique_ptr<EditorWindow> editor(new EditorWindow(plugin, loop));
    loop.add(plugin.host(), plugin.plugin());
    if (!editor->gui_.extension()) {
        error = "the plug-in offers no clap.gui";
        return nullptr;
    }
    if (!editor->gui_.create(CLAP_WINDOW_API_X11, false)) {
        // Without an X server the plug-in refuses its GUI: say that, when it
        // is so. (Asked only now: a connection opened and closed before the
        // plug-in's own may find an X server that resets once its last
        // client has gone.)
        error = X11Window::displayProblem();
        if (error.empty()) error = "the plug-in refused an x11 GUI";
        return nullptr;
    }
    editor->created_ = true;
    const auto size = editor->gui_.size();
    if (!size) {
        error = "the plug-in gave no GUI size";
        return nullptr;
    }
    editor->window_ = X11Window::open(size->first, size->second, error);
    if (!editor->window_) return nullptr;
    if (!editor->gui_.setParent(editor->window_->clapWindow())) {
        error = "the plug-in refused the parent window";
        return nullptr;
    }
    editor->gui_.show();
    return editor;
}

EditorWindow::~EditorWindow() {
    if (created_) gui_.destroy();
    window_.reset();
    loop_.remove(plugin_.plugin());
}

void EditorWindow::run(std::chrono::milliseconds duration, const std::function<void()>& between) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        if (between) between();
        loop_.runOnce(std::chrono::milliseconds(10));
    }
}

} // namespace fxhost
