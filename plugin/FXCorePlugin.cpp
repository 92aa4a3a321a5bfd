// The plug-in object's life: construction of its parts, activation, reset
// and the main-thread callback.

#include "FXCorePlugin.h"

#include "NativePrograms.h"

#include "PanelEditor.h"
#include "PluginClap.h"

#include <algorithm>
#include <cmath>

namespace fxcoreplug {

FXCorePlugin::FXCorePlugin(const clap_host* h) : FXCorePlugin(h, kEmbeddedPrograms, kEmbeddedProgramCount) {}

// What a host reads before the first block is what construction shows: the
// default bank's first slot, published by the selector.
FXCorePlugin::FXCorePlugin(const clap_host* h, const EmbeddedProgram* table, int count)
    : clapPlugin(makeClapPlugin(this)), host_(h), selector_(params_, table, count), applier_(selector_.applier()),
      shown_(selector_.controlNames(), selector_.defaultSlot(), showsMode(selector_.selectedBank())) {
    // The embedded programs run as the native code the build made of them;
    // any other program (a custom one from a saved state) is interpreted.
    core_.setNativePrograms(kNativePrograms, kNativeProgramCount);
}

// The editor goes first: it reads the engine and the parameters to the end.
FXCorePlugin::~FXCorePlugin() { guiDestroy(); }

void FXCorePlugin::init() { threadCheck_.bind(host_); }

bool FXCorePlugin::activate(double rate, uint32_t, uint32_t) {
    // A rate that is not a positive finite number is no rate: use 48000.
    sampleRate_ = (rate > 0.0 && std::isfinite(rate)) ? rate : 48000.0;
    core_.sampleRate = sampleRate_;
    selector_.requestReapply();
    switches_.cancelPanelPresses();
    return true;
}

void FXCorePlugin::deactivate() {}

void FXCorePlugin::reset() {
    core_.reset();
    switches_.cancelPanelPresses();
}

void FXCorePlugin::onMainThread() {
    selector_.freeRetiredPrograms();
    if (!shown_.takeRescan() || !host_ || !host_->get_extension) return;
    const auto* params = static_cast<const clap_host_params*>(host_->get_extension(host_, CLAP_EXT_PARAMS));
    // VALUES belongs here, beside INFO, though no value changes in the call:
    // the rescan follows a state load or a mode change, after which the
    // values did change in the sense of the CLAP flags ("e.g. after loading
    // a preset"). Hosts that rebuild their parameter objects on a rescan
    // (Qtractor 1.5.4, for one) treat a rescan without VALUES as new
    // parameters: they make them anew at their defaults and send those
    // defaults back, which resets every knob and snaps "Mode" back to its
    // first program, which asks for another rescan. With VALUES they read
    // the current values again and keep everything. Do not drop it.
    if (params && params->rescan) params->rescan(host_, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO);
}

} // namespace fxcoreplug
