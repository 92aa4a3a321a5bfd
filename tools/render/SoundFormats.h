#pragma once

// The sound file formats fxrender writes: the one its output's extension
// names, among those libsndfile writes (".wav", ".flac", ".ogg", ".aiff",
// ".au", ...); WAV for a name without an extension.

#include "RenderOptions.h"

#include <optional>
#include <string>

namespace fxrender {

struct OutputFormat {
    int sndfileFormat = 0;   // libsndfile's major format with its sample subtype
    std::string extension;   // as the output's name gives it, without the dot ("" for none)
    std::string description; // for the summary: "float WAV", "24-bit FLAC"
};

// The format for writing `path` with `samples` (none: float where the format
// holds it, else 24-bit, else 16-bit, else the format's own codec). False
// with a one-line reason when the extension names no format fxrender writes,
// or that format cannot hold the samples asked for.
bool outputFormatFor(const std::string& path, std::optional<SampleFormat> samples, OutputFormat& format,
                     std::string& error);

} // namespace fxrender
