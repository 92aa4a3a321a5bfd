// fxrender: plays a sound file, or the built-in plucked phrase, through the
// built FXCore pedal plug-in and writes the result as a stereo sound file in
// the format its name's extension gives (SoundFormats.h).
//
//   fxrender [input.wav] -o output.wav [--mode shimmer|echo|mod]
//            [--reverb V] [--delay V] [--mix V] [--tweak V] [--pot N=V]
//            [--input-trim DB] [--output-trim DB] [--tail SECONDS]
//            [--format float|pcm24] [--plugin PATH]
//
// The plug-in is loaded from its .clap bundle and driven only through the
// CLAP interface, as a host would. Errors are one line on standard error.
// The output file is written by the tools' rule (OutputFile.h): a render
// that fails, or is ended by a signal, leaves whatever was at the output's
// path as it was. An input file cut short is rendered as far as it goes,
// with a warning.
// Exit status: 0 done, 1 a file or the plug-in failed, 2 wrong use.

#include "AudioFiles.h"
#include "Levels.h"
#include "OutputFile.h"
#include "ParamIds.h"
#include "PedalHost.h"
#include "Progress.h"
#include "RenderOptions.h"
#include "SoundFormats.h"
#include "ToolMessages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace fxrender;

constexpr const char* kModeTitles[] = {"SHIMMER", "ECHO", "MOD"};
constexpr double kLongestTailSeconds = 60.0; // for a plug-in that reports an endless tail

// The parameter values the options ask for: the mode, every pot given, the
// trims.
std::vector<std::pair<uint32_t, double>> parameterValues(const RenderOptions& options) {
    std::vector<std::pair<uint32_t, double>> values = {{fxcoreplug::kParamMode, double(options.mode)}};
    for (const PotSetting& pot : options.pots)
        values.emplace_back(fxcoreplug::kParamPot0 + uint32_t(pot.pot), pot.value);
    values.emplace_back(fxcoreplug::kParamInputTrim, options.inputTrimDb);
    values.emplace_back(fxcoreplug::kParamOutputTrim, options.outputTrimDb);
    return values;
}

int render(const RenderOptions& options) {
    using fxcore::failWith;
    std::string error;
    std::vector<std::string> inputs = {options.bundlePath};
    if (!options.inputPath.empty()) inputs.insert(inputs.begin(), options.inputPath);
    if (const std::string problem = fxcore::outputProblem({options.outputPath}, inputs); !problem.empty())
        return failWith(2, problem);
    OutputFormat format;
    if (!outputFormatFor(options.outputPath, options.samples, format, error)) return failWith(2, error);

    std::unique_ptr<FrameSource> source =
        options.inputPath.empty() ? demoSource() : openSoundFile(options.inputPath, error);
    if (!source) return failWith(1, error);
    const double rate = source->sampleRate();

    std::unique_ptr<PedalHost> pedal = PedalHost::open(options.bundlePath, error);
    if (!pedal || !pedal->setParameters(parameterValues(options), error) || !pedal->start(rate, error))
        return failWith(1, error);

    const uint32_t pluginTail = pedal->tailFrames();
    const int64_t tailFrames = options.tailSeconds ? int64_t(*options.tailSeconds * rate)
                                                   : std::min<int64_t>(pluginTail, int64_t(kLongestTailSeconds * rate));
    const int64_t inputFrames = std::max<int64_t>(source->frames(), 0);
    const int64_t totalFrames = inputFrames + tailFrames;

    std::unique_ptr<SoundWriter> writer = SoundWriter::create(options.outputPath, rate, format, error);
    if (!writer) return failWith(1, error);

    constexpr uint32_t kBlock = PedalHost::kBlockFrames;
    std::vector<float> inLeft(kBlock), inRight(kBlock), outLeft(kBlock), outRight(kBlock);
    Levels levels;
    Progress progress(totalFrames, rate);
    int64_t done = 0;
    bool inputEnded = false;
    int64_t tailLeft = tailFrames;
    while (true) {
        size_t n = 0;
        if (!inputEnded) {
            n = source->read(inLeft.data(), inRight.data(), kBlock);
            if (n == 0) inputEnded = true;
        }
        if (inputEnded) {
            // The tail: silence in, until the plug-in's tail has been played.
            n = size_t(std::min<int64_t>(kBlock, tailLeft));
            if (n == 0) break;
            std::fill(inLeft.begin(), inLeft.end(), 0.0f);
            std::fill(inRight.begin(), inRight.end(), 0.0f);
            tailLeft -= int64_t(n);
        }
        pedal->process(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), uint32_t(n));
        if (!writer->write(outLeft.data(), outRight.data(), n, error)) return failWith(1, error);
        levels.add(outLeft.data(), n);
        levels.add(outRight.data(), n);
        done += int64_t(n);
        progress.update(std::min(done, totalFrames));
    }
    if (!writer->close(error)) return failWith(1, error);
    progress.finish();
    if (const int64_t missing = source->missingFrames(); missing > 0)
        fxcore::reportError("warning: '" + options.inputPath + "' is cut short: " + std::to_string(missing) +
                            " frames its header gives are missing; rendered the frames there");

    std::printf("%s: %s, %.2f s at %d Hz, stereo %s, peak %s, RMS %s\n", fxcore::printable(options.outputPath).c_str(),
                kModeTitles[options.mode], double(done) / rate, int(rate), format.description.c_str(),
                Levels::dbfs(levels.peak).c_str(), Levels::dbfs(levels.rms()).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return fxcore::runTool(fxrenderDescription(FXRENDER_DEFAULT_BUNDLE), argc, argv,
                           [](const std::vector<std::string>& args) {
                               RenderOptions options;
                               options.bundlePath = FXRENDER_DEFAULT_BUNDLE;
                               parseArguments(args, options);
                               return render(options);
                           });
}
