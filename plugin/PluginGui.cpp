// The GUI extension's side of the plug-in object: one PanelEditor, created,
// opened into the host's window, sized, closed and deleted on the host's
// word, all on the main thread, and the EditorLink through which it sees the
// plug-in. Where no X server can be reached, create and set_parent give false
// and leave the plug-in as it was.

#include "FXCorePlugin.h"

#include "PanelEditor.h"
#include "PanelLayouts.h"

#if !defined(__APPLE__)
#include "FrameEmbedding.h"
#include "HostRunLoop.h"
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fxcoreplug {

const char* FXCorePlugin::guiWindowApi() {
#if defined(__APPLE__)
    return CLAP_WINDOW_API_COCOA;
#else
    return CLAP_WINDOW_API_X11;
#endif
}

bool FXCorePlugin::guiIsApiSupported(const char* api, bool floating) const {
    return api && !floating && std::strcmp(api, guiWindowApi()) == 0;
}

bool FXCorePlugin::guiCreate(const char* api, bool floating) {
    if (!guiIsApiSupported(api, floating)) return false;
    if (editor_) return true;
#if !defined(__APPLE__)
    // Without the host's main loop the editor could neither draw nor tick.
    const auto carrier = HostRunLoop::carrierFor(&clapPlugin, host_);
    if (!carrier) return false;
#endif
    // Without a display no editor: the host hears it here, before it makes
    // a window for one.
    if (!connectToDisplay()) return false;
#if !defined(__APPLE__)
    HostRunLoop::shared()->attach(*carrier);
#endif
    editor_ = std::make_unique<PanelEditor>(editorLink_);
    return true;
}

void FXCorePlugin::guiDestroy() {
    if (editor_) {
        editor_->close();
        editor_.reset();
    }
#if !defined(__APPLE__)
    // Whatever this host still holds for VSTGUI moves to another instance's.
    HostRunLoop::shared()->detach(&clapPlugin);
#endif
}

bool FXCorePlugin::guiSetScale(double) { return false; }

bool FXCorePlugin::guiGetSize(uint32_t* width, uint32_t* height) const {
    if (!width || !height) return false;
    if (editor_) {
        editor_->getSize(*width, *height);
    } else {
        // Every panel's size, while there is no editor to ask.
        *width = uint32_t(layouts::kPanelWidth);
        *height = uint32_t(layouts::kPanelHeight);
    }
    return true;
}

bool FXCorePlugin::guiSetParent(const clap_window* window) {
    if (!editor_ || !window) return false;
#if defined(__APPLE__)
    return editor_->open(window->cocoa);
#else
    // Window 0 is no window: VSTGUI would make its child of nothing.
    if (window->x11 == 0) return false;
    return editor_->open(reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11)));
#endif
}

bool FXCorePlugin::guiShow() { return editor_ != nullptr; }

bool FXCorePlugin::guiHide() { return true; }

double FXCorePlugin::EditorLink::paramValue(uint32_t id) const { return plugin.paramValue(id); }

// The bank the audio thread plays: "Program" rounded and clamped to the banks
// by the selector's one rule.
int FXCorePlugin::EditorLink::selectedBankModeCount() const {
    const ProgramSelector::Bank* bank = plugin.selector_.selectedBank();
    return bank ? std::max(1, int(bank->modes.size())) : 1;
}

const ControlNames& FXCorePlugin::EditorLink::activeControlNames() const { return plugin.activeControlNames(); }

void FXCorePlugin::EditorLink::readUserDuty(float duty[2]) { plugin.core_.readUserDuty(duty); }

void FXCorePlugin::EditorLink::panelEditBegin(uint32_t id) { plugin.panelEditBegin(id); }

void FXCorePlugin::EditorLink::panelEditSetNormalized(uint32_t id, double normalized) {
    plugin.panelEditSetNormalized(id, normalized);
}

void FXCorePlugin::EditorLink::panelEditSetValue(uint32_t id, double value) { plugin.panelEditSetValue(id, value); }

void FXCorePlugin::EditorLink::panelEditEnd(uint32_t id) { plugin.panelEditEnd(id); }

void FXCorePlugin::EditorLink::triggerSwitch(int index) { plugin.triggerSwitch(index); }

void FXCorePlugin::guiOnTimer(clap_id timerId) {
#if !defined(__APPLE__)
    HostRunLoop::shared()->onTimer(&clapPlugin, timerId);
#else
    (void)timerId;
#endif
}

void FXCorePlugin::guiOnFd(int fd, uint32_t flags) {
#if !defined(__APPLE__)
    HostRunLoop::shared()->onFd(&clapPlugin, fd, flags);
#else
    (void)fd;
    (void)flags;
#endif
}

} // namespace fxcoreplug
