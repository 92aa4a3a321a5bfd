// fxrender as a user runs it: the demo phrase and sound files through the
// built plug-in into WAV files of the right length, rate and format, and a
// one-line error with its exit status for every kind of bad input.
//
// The firmware's sound is not assumed beyond one property of the pedal: with
// MIX at 0 the output is the input.
#include "CommandTest.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using fxtest::CommandOutcome;
using fxtest::exists;
using fxtest::readSound;
using fxtest::Sound;
using fxtest::writeSines;

class FxrenderCommand : public fxtest::CommandTest {
protected:
    // Runs fxrender with these arguments.
    CommandOutcome fxrender(const std::string& args) { return runCommand(std::string(FXRENDER_PATH) + " " + args); }
};

const std::string kUsage = "usage: fxrender [input.wav] -o output.wav [options]\n(fxrender --help tells more)\n";
constexpr size_t kDemoFrames = 312000; // 6.5 s at 48000 Hz
// The plug-in's tail: ECHO's longest repeats at full feedback, 54 round trips
// of 12515 samples, for their gain to take a full-scale repeat below one
// 16-bit step.
constexpr size_t kPluginTail = 54 * 12515;

// The demo phrase through each mode: stereo at 48000 Hz, the phrase plus the
// tail asked for (or the plug-in's own), in the format asked for, not silent,
// and a summary with the levels on standard output.
TEST_F(FxrenderCommand, DemoThroughEachMode) {
    struct Case {
        const char* args;
        const char* title;
        size_t frames;
        int subtype;
    };
    const Case cases[] = {
        {"--mode shimmer --tail 0.5", "SHIMMER", kDemoFrames + 24000, SF_FORMAT_FLOAT},
        {"--mode echo --delay 0.7 --tweak 0.2 --format pcm24", "ECHO", kDemoFrames + kPluginTail, SF_FORMAT_PCM_24},
        {"--mode mod --pot 3=0.9 --input-trim -6 --output-trim 3 --tail 0", "MOD", kDemoFrames, SF_FORMAT_FLOAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string output = scratchPath(std::string(c.title) + ".wav");
        const CommandOutcome run = fxrender(std::string(c.args) + " -o " + output);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(output + ": " + c.title + ", "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("48000 Hz"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("peak -"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("RMS -"), std::string::npos) << run.out;

        const Sound sound = readSound(output);
        EXPECT_EQ(sound.rate, 48000);
        EXPECT_EQ(sound.channels, 2);
        EXPECT_EQ(sound.format, SF_FORMAT_WAV | c.subtype);
        EXPECT_EQ(sound.frames(), c.frames);
        float peak = 0.0f;
        for (float s : sound.samples) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.05f);
    }
}

// A sound file in, a WAV file out at the input's rate, with the tail after
// it. With MIX at 0 the pedal passes its input: a mono input reaches both
// channels, a stereo input keeps its channels apart, and the tail is silent.
TEST_F(FxrenderCommand, SoundFileInWavOut) {
    struct Case {
        int rate;
        int channels;
    };
    for (const Case c : {Case{44100, 1}, Case{32000, 2}}) {
        SCOPED_TRACE(c.channels);
        const std::string input = scratchPath("in.wav");
        const std::string output = scratchPath("out.wav");
        writeSines(input, c.rate, c.channels, 1.0);
        const CommandOutcome run = fxrender(input + " -o " + output + " --mix 0 --tail 0.25");
        ASSERT_EQ(run.status, 0) << run.err;

        const Sound in = readSound(input);
        const Sound out = readSound(output);
        EXPECT_EQ(out.rate, c.rate);
        EXPECT_EQ(out.channels, 2);
        ASSERT_EQ(out.frames(), in.frames() + size_t(c.rate / 4));
        for (size_t i = 0; i < out.frames(); ++i) {
            for (size_t ch = 0; ch < 2; ++ch) {
                const size_t source = c.channels == 1 ? 0 : ch;
                const float expected = i < in.frames() ? in.samples[i * size_t(c.channels) + source] : 0.0f;
                ASSERT_NEAR(out.samples[2 * i + ch], expected, 1e-5f) << "frame " << i << " channel " << ch;
            }
        }
    }
}

// A loud second of noise through each mode with fxrender's defaults (and ECHO
// with its repeats at their longest and strongest): the plug-in's tail lets the
// sound ring out to the floor the chip keeps. Not silent: the 16-bit delay
// words leave a remnant of about one step (-90.3 dBFS) in RMS over the last
// half second with the defaults (SHIMMER -90.1, ECHO -96.4, MOD -91.7 dBFS)
// and about -78 dBFS (-78.2) in ECHO at full feedback. Each bound is that
// figure with about 3 dB to spare, so that a remnant grown by a few dB fails.
TEST_F(FxrenderCommand, DefaultRenderLetsTheSoundRingOut) {
    const std::string input = scratchPath("loud.wav");
    std::vector<float> noise(2 * 48000);
    uint32_t x = 12345u;
    for (float& v : noise) {
        x = x * 1664525u + 1013904223u;
        v = 0.9f * float(double(x >> 8) / double(1u << 23) - 1.0);
    }
    fxtest::writeSound(input, 48000, 2, SF_FORMAT_FLOAT, noise);
    struct Case {
        const char* args;
        double ceilingDb; // RMS of the last half second, dBFS
    };
    const Case cases[] = {
        {"--mode shimmer", -87.0},
        {"--mode echo", -93.0},
        {"--mode mod", -89.0},
        {"--mode echo --reverb 1 --delay 1 --mix 1 --tweak 0", -75.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string output = scratchPath("rang.wav");
        const CommandOutcome run = fxrender(input + " -o " + output + " " + c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        const Sound sound = readSound(output);
        ASSERT_EQ(sound.frames(), 48000 + kPluginTail);
        const size_t lastHalfSecond = sound.samples.size() - 2 * 24000;
        double sum = 0;
        for (size_t i = lastHalfSecond; i < sound.samples.size(); ++i)
            sum += double(sound.samples[i]) * sound.samples[i];
        const double rms = std::sqrt(sum / double(sound.samples.size() - lastHalfSecond));
        EXPECT_LT(20.0 * std::log10(std::max(rms, 1e-12)), c.ceilingDb);
    }
}

// The output's extension names its format, in any case of letters; no
// extension is WAV. What libsndfile reads back is that format, with the
// samples asked for or the format's usual ones, and (with MIX at 0 and
// without a tail) the input itself, where the format keeps every sample.
TEST_F(FxrenderCommand, TheOutputsExtensionNamesItsFormat) {
    struct Case {
        const char* output;
        const char* options;
        int format;
        const char* summary;
        bool lossless;
    };
    const Case cases[] = {
        {"take", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "stereo float WAV", true},
        {"take.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "stereo 24-bit FLAC", true},
        {"take.FLAC", "--format pcm24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "stereo 24-bit FLAC", true},
        {"take.aif", "--format pcm24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "stereo 24-bit AIFF", true},
        {"take.au", "", SF_FORMAT_AU | SF_FORMAT_FLOAT, "stereo float AU", true},
        {"take.ogg", "", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "stereo Ogg Vorbis", false},
        {"take.mp3", "", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "stereo MP3", false},
    };
    const std::string input = scratchPath("in.wav");
    writeSines(input, 48000, 2, 0.2);
    const Sound in = readSound(input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string output = scratchPath(c.output);
        const CommandOutcome run = fxrender(input + " -o " + output + " --mix 0 --tail 0 " + c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.summary), std::string::npos) << run.out;
        const Sound out = readSound(output);
        EXPECT_EQ(out.format, c.format);
        EXPECT_EQ(out.rate, 48000);
        EXPECT_EQ(out.channels, 2);
        if (!c.lossless) continue;
        ASSERT_EQ(out.frames(), in.frames());
        for (size_t i = 0; i < out.samples.size(); ++i)
            ASSERT_NEAR(out.samples[i], in.samples[i], 1e-5f) << "sample " << i;
    }
}

// Bad input: the exit status, one line on standard error saying what is
// wrong (for wrong use, followed by the usage), and no output.
TEST_F(FxrenderCommand, BadInput) {
    const std::string text = scratchPath("text.wav");
    fxtest::writeText(text, "this is no sound file\n");
    const std::string threeChannels = scratchPath("three.wav");
    writeSines(threeChannels, 8000, 3, 0.1);
    const std::string mono = scratchPath("mono.wav");
    writeSines(mono, 8000, 1, 0.1);

    // What follows the first line: wrong use (status 2) shows the usage,
    // an output refused (status 2 too) and a failure (status 1) nothing.
    enum Then { kNothing, kUsageFollows };
    struct Case {
        std::string args;
        int status;
        std::string message;
        Then then = kNothing;
    };
    const Case cases[] = {
        {"/nonexistent/in.wav", 1, "cannot read '/nonexistent/in.wav': "},
        {text, 1, "cannot read '" + text + "': "},
        {threeChannels, 1, "has 3 channels; only mono and stereo are taken"},
        {"--mode chorus", 2, "unknown mode 'chorus' (choose shimmer, echo or mod)", kUsageFollows},
        {"--mode", 2, "--mode needs a value", kUsageFollows},
        {"--reverb 1.5", 2, "--reverb takes a value from 0 to 1, not '1.5'", kUsageFollows},
        {"--tweak -0.01", 2, "--tweak takes a value from 0 to 1, not '-0.01'", kUsageFollows},
        {"--mix x", 2, "--mix takes a value from 0 to 1, not 'x'", kUsageFollows},
        {"--pot 2=-0.1", 2, "--pot 2 takes a value from 0 to 1, not '-0.1'", kUsageFollows},
        {"--pot 6=0.5", 2, "--pot takes N=V with a pot number N from 0 to 5, not '6=0.5'", kUsageFollows},
        {"--input-trim 30", 2, "--input-trim takes a level from -24 to 24 dB, not '30'", kUsageFollows},
        {"--tail -1", 2, "--tail takes a number of seconds from 0 to 600, not '-1'", kUsageFollows},
        {"--format mp3", 2, "unknown format 'mp3' (choose float or pcm24)", kUsageFollows},
        {"--loud", 2, "unknown option '--loud'", kUsageFollows},
        {"--format float -o " + scratchPath("out.flac"), 2, "a .flac file cannot hold float samples"},
        {"-o " + scratchPath("out.mp4"), 2, ".mp4 names no sound file format fxrender writes (.aif .aiff"},
        {mono + " " + mono, 2, "more than one input file given", kUsageFollows},
        {"--plugin /nonexistent/FXCorePedal.clap", 1, "no plug-in bundle at '/nonexistent/FXCorePedal.clap'"},
        {"--plugin " + text, 1, "cannot load the plug-in bundle '" + text + "': "},
        {"-o /nonexistent/out.wav", 1, "cannot write '/nonexistent/out.wav': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string output = scratchPath("out.wav");
        const CommandOutcome run = fxrender("-o " + output + " " + c.args);
        EXPECT_EQ(run.status, c.status);
        const std::string firstLine = run.err.substr(0, run.err.find('\n') + 1);
        EXPECT_EQ(firstLine.rfind("fxrender: ", 0), 0u) << run.err;
        EXPECT_NE(firstLine.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.substr(firstLine.size()), c.then == kUsageFollows ? kUsage : "") << run.err;
        EXPECT_FALSE(exists(output));
        EXPECT_FALSE(exists(scratchPath("out.flac")));
        EXPECT_FALSE(exists(scratchPath("out.mp4")));
        EXPECT_EQ(run.out, "");
    }

    // No output file named; the input would be overwritten.
    CommandOutcome run = fxrender(mono);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "fxrender: no output file given (-o output.wav)\n" + kUsage);
    run = fxrender(mono + " -o " + mono);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "fxrender: the output would overwrite the input '" + mono + "'\n");
}

// A WAV file cut short (a copy that stopped part-way) renders the frames it
// holds, with a warning that says how many its header promised in vain; a
// frame cut in the middle counts as missing.
TEST_F(FxrenderCommand, CutShortInputRendersWhatIsThereWithAWarning) {
    struct Case {
        int channels;
        size_t bytesCut; // from the end of a 16-bit file of 800 frames
        size_t framesThere;
        size_t framesMissing;
    };
    for (const Case c : {Case{1, 600, 500, 300}, Case{2, 1001, 549, 251}, Case{2, 4, 799, 1}}) {
        SCOPED_TRACE(c.bytesCut);
        const std::string input = scratchPath("cut.wav"), output = scratchPath("out.wav");
        writeSines(input, 8000, c.channels, 0.1);
        const std::string whole = fxtest::readText(input);
        ASSERT_EQ(whole.size(), 44 + 800 * 2 * size_t(c.channels));
        fxtest::writeText(input, whole.substr(0, whole.size() - c.bytesCut));

        const CommandOutcome run = fxrender(input + " -o " + output + " --mix 0 --tail 0");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "fxrender: warning: '" + input + "' is cut short: " + std::to_string(c.framesMissing) +
                               " frames its header gives are missing; rendered the frames there\n");
        const Sound in = readSound(input), out = readSound(output);
        ASSERT_EQ(in.frames(), c.framesThere);
        ASSERT_EQ(out.frames(), c.framesThere);
        for (size_t i = 0; i < out.frames(); ++i)
            ASSERT_NEAR(out.samples[2 * i + 1], in.samples[i * size_t(c.channels) + size_t(c.channels) - 1], 1e-5f)
                << i;
    }
}

// --plugin takes a path: a bare file name is the file in the current folder,
// not a library to look up elsewhere.
TEST_F(FxrenderCommand, PluginGivenAsABareFileName) {
    const std::string bundle = FXCORE_BUNDLE_PATH;
    const std::string folder = bundle.substr(0, bundle.rfind('/')), name = bundle.substr(bundle.rfind('/') + 1);
    const std::string output = scratchPath("out.wav");
    const CommandOutcome run =
        runCommand("cd " + folder + " && " + FXRENDER_PATH + " --plugin " + name + " -o " + output + " --tail 0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readSound(output).frames(), kDemoFrames);
}

// Progress goes to standard error for a long file even when that is no
// terminal, one line a tenth; a short file off a terminal shows none.
TEST_F(FxrenderCommand, ProgressForLongFiles) {
    const std::string longInput = scratchPath("long.wav");
    writeSines(longInput, 8000, 1, 31.0); // long in seconds, few frames
    CommandOutcome run = fxrender(longInput + " -o " + scratchPath("long_out.wav") + " --tail 0");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (int p = 0; p <= 100; p += 10) expected += "fxrender: " + std::to_string(p) + "%\n";
    EXPECT_EQ(run.err, expected);

    const std::string shortInput = scratchPath("short.wav");
    writeSines(shortInput, 8000, 1, 2.0);
    run = fxrender(shortInput + " -o " + scratchPath("short_out.wav") + " --tail 1");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST_F(FxrenderCommand, Help) {
    const CommandOutcome run = fxrender("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: fxrender", 0), 0u);
    EXPECT_NE(run.out.find("--mode shimmer|echo|mod"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

} // namespace
