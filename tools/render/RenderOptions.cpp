#include "RenderOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fxrender {

namespace {

// The named pots, as the pedal's panel calls them.
struct NamedPot {
    const char* option;
    int pot;
};
constexpr NamedPot kNamedPots[] = {{"--reverb", 0}, {"--delay", 1}, {"--mix", 2}, {"--tweak", 3}};

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool parsePotValue(const std::string& option, const std::string& text, double& value, std::string& error) {
    if (!parseNumber(text, value) || value < 0.0 || value > 1.0) {
        error = option + " takes a value from 0 to 1, not '" + text + "'";
        return false;
    }
    return true;
}

bool parseTrim(const std::string& option, const std::string& text, double& value, std::string& error) {
    if (!parseNumber(text, value) || value < -24.0 || value > 24.0) {
        error = option + " takes a level from -24 to 24 dB, not '" + text + "'";
        return false;
    }
    return true;
}

} // namespace

bool parseArguments(const std::vector<std::string>& args, RenderOptions& options, std::string& error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;

        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return true;
        }
        if (arg == "-o" || arg == "--output") {
            if (!value(options.outputPath)) return false;
        } else if (arg == "--plugin") {
            if (!value(options.bundlePath)) return false;
        } else if (arg == "--mode") {
            if (!value(text)) return false;
            int mode = -1;
            for (int m = 0; m < 3; ++m)
                if (text == kModeNames[m]) mode = m;
            if (mode < 0) {
                error = "unknown mode '" + text + "' (choose shimmer, echo or mod)";
                return false;
            }
            options.mode = mode;
        } else if (arg == "--pot") {
            if (!value(text)) return false;
            const size_t eq = text.find('=');
            const std::string index = text.substr(0, eq);
            if (eq == std::string::npos || index.size() != 1 || index[0] < '0' || index[0] > '5') {
                error = "--pot takes N=V with a pot number N from 0 to 5, not '" + text + "'";
                return false;
            }
            double v = 0.0;
            if (!parsePotValue("--pot " + index, text.substr(eq + 1), v, error)) return false;
            options.pots.push_back({index[0] - '0', v});
        } else if (arg == "--input-trim" || arg == "--output-trim") {
            if (!value(text)) return false;
            if (!parseTrim(arg, text, arg == "--input-trim" ? options.inputTrimDb : options.outputTrimDb, error))
                return false;
        } else if (arg == "--tail") {
            if (!value(text)) return false;
            double seconds = 0.0;
            if (!parseNumber(text, seconds) || seconds < 0.0 || seconds > 600.0) {
                error = "--tail takes a number of seconds from 0 to 600, not '" + text + "'";
                return false;
            }
            options.tailSeconds = seconds;
        } else if (arg == "--format") {
            if (!value(text)) return false;
            if (text == "float") {
                options.format = SampleFormat::Float;
            } else if (text == "pcm24" || text == "24") {
                options.format = SampleFormat::Pcm24;
            } else {
                error = "unknown format '" + text + "' (choose float or pcm24)";
                return false;
            }
        } else if (const auto named = std::find_if(std::begin(kNamedPots), std::end(kNamedPots),
                                                   [&](const NamedPot& p) { return arg == p.option; });
                   named != std::end(kNamedPots)) {
            if (!value(text)) return false;
            double v = 0.0;
            if (!parsePotValue(arg, text, v, error)) return false;
            options.pots.push_back({named->pot, v});
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() > 1) {
        error = "more than one input file given: '" + positional[0] + "' and '" + positional[1] + "'";
        return false;
    }
    if (!positional.empty()) options.inputPath = positional[0];
    if (options.outputPath.empty()) {
        error = "no output file given (-o output.wav)";
        return false;
    }
    return true;
}

std::string usageText(const std::string& defaultBundle) {
    return "usage: fxrender [input.wav] -o output.wav [options]\n"
           "\n"
           "Plays a sound file (or, without one, a built-in plucked phrase) through the\n"
           "FXCore pedal plug-in and writes the result as a stereo WAV file at the\n"
           "input's sample rate. A mono input feeds both channels.\n"
           "\n"
           "  --mode shimmer|echo|mod   the pedal's mode (default shimmer)\n"
           "  --reverb V, --delay V, --mix V, --tweak V\n"
           "                            the four knobs, 0 to 1 (default 0.5)\n"
           "  --pot N=V                 pot N (0 to 5) at V (0 to 1)\n"
           "  --input-trim DB, --output-trim DB\n"
           "                            trims, -24 to 24 dB (default 0)\n"
           "  --tail SECONDS            silence played after the input so that the\n"
           "                            tails ring out (default: the plug-in's tail)\n"
           "  --format float|pcm24      output samples (default float)\n"
           "  --plugin PATH             the .clap bundle (default " +
           defaultBundle +
           ")\n"
           "\n"
           "Prints the output's length, peak and RMS level. Exit status: 0 done,\n"
           "1 a file or the plug-in failed, 2 wrong use.\n";
}

} // namespace fxrender
