#pragma once

// Sound files through libsndfile: a source of stereo frames (a sound file,
// mono feeding both channels, or the built-in demo) and a stereo sound file
// writer. Their errors name the file and say what is wrong in fxrender's own
// words ("it is a folder", "No space left on device"), never libsndfile's.

#include "OutputFile.h"
#include "SoundFormats.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fxrender {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual double sampleRate() const = 0;
    virtual int64_t frames() const = 0;
    // Up to n frames into left and right; the number given, 0 at the end.
    virtual size_t read(float* left, float* right, size_t n) = 0;
    // Once read to the end: how many frames fewer than its header promised
    // the file held (a file cut short); the frames there are read as usual.
    virtual int64_t missingFrames() const { return 0; }
};

// A mono or stereo sound file in any format libsndfile reads. Null with a
// one-line reason when it cannot be opened or has another channel count.
std::unique_ptr<FrameSource> openSoundFile(const std::string& path, std::string& error);

// The demo phrase at 48000 Hz.
std::unique_ptr<FrameSource> demoSource();

// Writes a stereo sound file in the given format by the tools' rule for
// output files (OutputFile.h): the file takes the output's place only when
// close() succeeds. libsndfile writes through the output file's own writes,
// so that a failed one is reported with the system's reason; but a pipe
// written in place it streams to through a descriptor of its own, and a
// format that cannot be streamed (WAV and AIFF finish their headers at their
// start) is refused there before any sound is written.
class SoundWriter {
public:
    // Null with a one-line reason when the file cannot be created.
    static std::unique_ptr<SoundWriter> create(const std::string& path, double rate, const OutputFormat& format,
                                               std::string& error);
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    bool write(const float* left, const float* right, size_t n, std::string& error);
    // Finishes the file and puts it in place; false with a reason when that
    // fails.
    bool close(std::string& error);

private:
    explicit SoundWriter(std::unique_ptr<fxcore::OutputFile> output) : output_(std::move(output)) {}
    struct Io; // libsndfile's callbacks
    // Why a libsndfile call that returned `sndfileError` failed: the first
    // failure of the output file's writes; else, when it wrote to the
    // descriptor itself, the system's reason (`systemError`, the errno its
    // failed write left); else `otherwise`.
    std::string failure(int sndfileError, int systemError, const std::string& otherwise) const;

    std::unique_ptr<fxcore::OutputFile> output_;
    void* file_ = nullptr; // the SNDFILE, writing through output_
    std::string ioError_;  // the first failed write, seek or size query
    std::vector<float> interleaved_;
};

} // namespace fxrender
