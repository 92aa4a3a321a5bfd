#include "PedalHost.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fxrender {

std::unique_ptr<PedalHost> PedalHost::open(const std::string& bundlePath, std::string& error) {
    // Nothing at all there (the default bundle not built yet, a mistyped
    // --plugin) is told with the way out; what is there and does not load is
    // told with ClapBundle's reason.
    std::error_code ec;
    if (std::filesystem::status(bundlePath, ec).type() == std::filesystem::file_type::not_found) {
        error = "no plug-in bundle at '" + bundlePath + "' (build it, or give --plugin PATH)";
        return nullptr;
    }
    std::unique_ptr<PedalHost> pedal(new PedalHost());
    std::string why;
    pedal->bundle_ = fxhost::ClapBundle::open(bundlePath, why);
    if (!pedal->bundle_) {
        error = "cannot load the plug-in bundle '" + bundlePath + "': " + why;
        return nullptr;
    }
    pedal->host_ = std::make_unique<fxhost::HostContext>();
    pedal->plugin_ = fxhost::PluginInstance::create(*pedal->bundle_, *pedal->host_, nullptr, why);
    if (!pedal->plugin_) {
        error = "the bundle '" + bundlePath + "' made no plug-in: " + why;
        return nullptr;
    }
    return pedal;
}

// The instance goes before the bundle that holds its code.
PedalHost::~PedalHost() {
    plugin_.reset();
    host_.reset();
    bundle_.reset();
}

bool PedalHost::setParameters(const std::vector<std::pair<uint32_t, double>>& values, std::string& error) {
    fxhost::InputEvents events;
    for (const auto& [id, value] : values) events.paramValue(0, id, value);
    outEvents_.clear();
    if (!plugin_->flush(events.list(), outEvents_.list())) {
        error = "the plug-in offers no parameters";
        return false;
    }
    for (const auto& [id, value] : values) {
        const auto held = plugin_->paramValue(id);
        if (!held || std::fabs(*held - value) > 1e-9) {
            error = "the plug-in did not take parameter " + std::to_string(id);
            return false;
        }
    }
    return true;
}

bool PedalHost::start(double rate, std::string& error) {
    if (!plugin_->activate(rate, 1, kBlockFrames) || !plugin_->startProcessing()) {
        error = "the plug-in did not start at " + std::to_string(int(rate)) + " Hz";
        return false;
    }
    return true;
}

uint32_t PedalHost::tailFrames() const { return plugin_->tail().value_or(0); }

void PedalHost::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t n) {
    n = std::min(n, kBlockFrames);
    std::copy(inLeft, inLeft + n, block_.input(0).begin());
    std::copy(inRight, inRight + n, block_.input(1).begin());
    outEvents_.clear();
    plugin_->process(block_.process(n, noEvents_.list(), outEvents_.list()));
    std::copy(block_.output(0).begin(), block_.output(0).begin() + n, outLeft);
    std::copy(block_.output(1).begin(), block_.output(1).begin() + n, outRight);
    // The plug-in asks for main-thread callbacks (parameter rescans after a
    // program change); a host serves them between blocks.
    plugin_->serviceCallback();
}

} // namespace fxrender
