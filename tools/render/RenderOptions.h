#pragma once

// What one fxrender run does, read from its command line.

#include "ToolMain.h"

#include <optional>
#include <string>
#include <vector>

namespace fxrender {

enum class SampleFormat { Float, Pcm24 };

struct PotSetting {
    int pot;      // 0..5: "POT0".."POT5"
    double value; // 0..1
};

struct RenderOptions {
    std::string inputPath; // empty: the built-in demo phrase
    std::string outputPath;
    std::string bundlePath; // the .clap bundle to play through
    int mode = 0;           // "Mode" of the default bank: 0 SHIMMER, 1 ECHO, 2 MOD
    std::vector<PotSetting> pots;
    double inputTrimDb = 0.0;
    double outputTrimDb = 0.0;
    std::optional<double> tailSeconds;   // none: the plug-in's own tail length
    std::optional<SampleFormat> samples; // none: the output format's usual samples (SoundFormats.h)
};

// The modes by name, in "Mode" order.
inline constexpr const char* kModeNames[] = {"shimmer", "echo", "mod"};

// Reads the arguments after the program name into `options` (which holds
// the defaults). A mistake throws fxcore::UsageError with a one-line reason.
void parseArguments(const std::vector<std::string>& args, RenderOptions& options);

// fxrender's usage and help (ToolMain.h).
fxcore::ToolDescription fxrenderDescription(const std::string& defaultBundle);

} // namespace fxrender
