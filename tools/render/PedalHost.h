#pragma once

// The pedal plug-in as fxrender plays through it: the .clap bundle loaded
// with the project's CLAP host library, one plug-in instance, its
// parameters set before it starts, and stereo blocks processed.

#include "AudioBlock.h"
#include "ClapBundle.h"
#include "HostContext.h"
#include "HostEvents.h"
#include "PluginInstance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fxrender {

class PedalHost {
public:
    static constexpr uint32_t kBlockFrames = 512;

    // Loads the bundle and creates its plug-in; null with a reason.
    static std::unique_ptr<PedalHost> open(const std::string& bundlePath, std::string& error);
    ~PedalHost();

    // Sets parameters (id, plain value) through the parameter flush, before
    // activation; false when the plug-in does not hold a value as given.
    bool setParameters(const std::vector<std::pair<uint32_t, double>>& values, std::string& error);
    // Activates at `rate` and starts processing.
    bool start(double rate, std::string& error);
    // The plug-in's tail in frames (0 when it reports none).
    uint32_t tailFrames() const;

    // Processes n <= kBlockFrames frames.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t n);

private:
    PedalHost() = default;

    std::unique_ptr<fxhost::ClapBundle> bundle_;
    std::unique_ptr<fxhost::HostContext> host_;
    std::unique_ptr<fxhost::PluginInstance> plugin_;
    fxhost::AudioBlock block_{kBlockFrames};
    fxhost::InputEvents noEvents_;
    fxhost::OutputEvents outEvents_;
};

} // namespace fxrender
