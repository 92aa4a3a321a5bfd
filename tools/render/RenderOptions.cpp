/*
 * Turns fxrender's command-line words into RenderOptions, checking each value as it is read and
 * throwing fxcore::UsageError with a one-line reason at the first mistake. Options that take a
 * value fetch it through a lambda that advances the shared loop index, so the value is not read
 * again as an option. Named knobs map to pot numbers through a table, and words not starting with
 * '-' collect as positional input paths, which are checked after the loop. fxrenderDescription
 * assembles the help text around the default bundle path.
 */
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
// Each option stands for a pot number, so --mix 0.3 adds pot 2 at 0.3, the same as --pot 2=0.3.
constexpr NamedPot kNamedPots[] = {{"--reverb", 0}, {"--delay", 1}, {"--mix", 2}, {"--tweak", 3}};

// True only if the whole text is a finite number: strtod must consume every character, so "0.5x"
// and "nan" fail, as does the empty text.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

double potValue(const std::string& option, const std::string& text) {
    double value = 0.0;
    if (!parseNumber(text, value) || value < 0.0 || value > 1.0)
        throw fxcore::UsageError(option + " takes a value from 0 to 1, not '" + text + "'");
    return value;
}

double trimLevel(const std::string& option, const std::string& text) {
    double value = 0.0;
    if (!parseNumber(text, value) || value < -24.0 || value > 24.0)
        throw fxcore::UsageError(option + " takes a level from -24 to 24 dB, not '" + text + "'");
    return value;
}

} // namespace

void parseArguments(const std::vector<std::string>& args, RenderOptions& options) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Returns the word after the option and advances i past it, so the loop skips it; an
        // option that is last on the line has no value and throws.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw fxcore::UsageError(arg + " needs a value");
            return args[++i];
        };

        if (arg == "-o" || arg == "--output") {
            options.outputPath = value();
        } else if (arg == "--plugin") {
            options.bundlePath = value();
        } else if (arg == "--mode") {
            const std::string& text = value();
            const auto mode = std::find(std::begin(kModeNames), std::end(kModeNames), text);
            if (mode == std::end(kModeNames))
                throw fxcore::UsageError("unknown mode '" + text + "' (choose shimmer, echo or mod)");
            // The mode is the name's index in kModeNames, so "echo" gives 1.
            options.mode = int(mode - std::begin(kModeNames));
        } else if (arg == "--pot") {
            const std::string& text = value();
            const size_t eq = text.find('=');
            const std::string index = text.substr(0, eq);
            // Needs exactly one digit from 0 to 5 before '=', so "3=0.7" passes but "12=0.5" and
            // "3" fail; the value after '=' is checked by potValue.
            if (eq == std::string::npos || index.size() != 1 || index[0] < '0' || index[0] > '5')
                throw fxcore::UsageError("--pot takes N=V with a pot number N from 0 to 5, not '" + text + "'");
            options.pots.push_back({index[0] - '0', potValue("--pot " + index, text.substr(eq + 1))});
        } else if (arg == "--input-trim" || arg == "--output-trim") {
            (arg == "--input-trim" ? options.inputTrimDb : options.outputTrimDb) = trimLevel(arg, value());
        } else if (arg == "--tail") {
            const std::string& text = value();
            double seconds = 0.0;
            if (!parseNumber(text, seconds) || seconds < 0.0 || seconds > 600.0)
                throw fxcore::UsageError("--tail takes a number of seconds from 0 to 600, not '" + text + "'");
            options.tailSeconds = seconds;
        } else if (arg == "--format") {
            const std::string& text = value();
            if (text == "float") {
                options.samples = SampleFormat::Float;
            } else if (text == "pcm24" || text == "24") {
                options.samples = SampleFormat::Pcm24;
            } else {
                throw fxcore::UsageError("unknown format '" + text + "' (choose float or pcm24)");
            }
        } else if (const auto named = std::find_if(std::begin(kNamedPots), std::end(kNamedPots),
                                                   [&](const NamedPot& p) { return arg == p.option; });
                   named != std::end(kNamedPots)) {
            options.pots.push_back({named->pot, potValue(arg, value())});
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw fxcore::UsageError("unknown option '" + arg + "'");
        } else {
            // Reached by a lone "-" as well as by any word that does not start with '-'.
            positional.push_back(arg);
        }
    }
    // At most one input may be given; with none, inputPath keeps the value it was passed in with.
    if (positional.size() > 1)
        throw fxcore::UsageError("more than one input file given: '" + positional[0] + "' and '" + positional[1] + "'");
    if (!positional.empty()) options.inputPath = positional[0];
    // The output is required, and is checked only after all words so that -o may come anywhere.
    if (options.outputPath.empty()) throw fxcore::UsageError("no output file given (-o output.wav)");
}

// The help text is built on each call so that it can name defaultBundle as the --plugin default.
fxcore::ToolDescription fxrenderDescription(const std::string& defaultBundle) {
    return {"fxrender", "usage: fxrender [input.wav] -o output.wav [options]\n",
            "Plays a sound file (or, without one, a built-in plucked phrase) through the\n"
            "FXCore pedal plug-in and writes the result as a stereo sound file at the\n"
            "input's sample rate. A mono input feeds both channels. The output's\n"
            "extension names its format (.wav, .flac, .ogg, .aiff, .au, ...; WAV for a\n"
            "name without one).\n"
            "\n"
            "  --mode shimmer|echo|mod   the pedal's mode (default shimmer)\n"
            "  --reverb V, --delay V, --mix V, --tweak V\n"
            "                            the four knobs, 0 to 1 (default 0.5)\n"
            "  --pot N=V                 pot N (0 to 5) at V (0 to 1)\n"
            "  --input-trim DB, --output-trim DB\n"
            "                            trims, -24 to 24 dB (default 0)\n"
            "  --tail SECONDS            silence played after the input so that the\n"
            "                            tails ring out (default: the plug-in's tail)\n"
            "  --format float|pcm24      output samples (default float where the\n"
            "                            format holds it, else 24-bit, else 16-bit, else\n"
            "                            the format's own codec)\n"
            "  --plugin PATH             the .clap bundle (default " +
                defaultBundle +
                ")\n"
                "\n"
                "Prints the output's length, peak and RMS level. Exit status: 0 done,\n"
                "1 a file or the plug-in failed, 2 wrong use.\n"};
}

} // namespace fxrender
