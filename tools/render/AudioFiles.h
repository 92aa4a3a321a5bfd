#pragma once

// Sound files through libsndfile: a source of stereo frames (a sound file,
// mono feeding both channels, or the built-in demo) and a stereo WAV writer.

#include "OutputFile.h"
#include "RenderOptions.h"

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

// Writes by the tools' rule for output files (OutputFile.h): the WAV file
// takes the output's place only when close() succeeds.
class WavWriter {
public:
    // Null with a one-line reason when the file cannot be created.
    static std::unique_ptr<WavWriter> create(const std::string& path, double rate, SampleFormat format,
                                             std::string& error);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool write(const float* left, const float* right, size_t n, std::string& error);
    // Finishes the file and puts it in place; false with a reason when that
    // fails.
    bool close(std::string& error);

private:
    WavWriter(std::unique_ptr<fxcore::OutputFile> output, void* file) : output_(std::move(output)), file_(file) {}
    std::unique_ptr<fxcore::OutputFile> output_;
    void* file_; // the SNDFILE, writing to output_'s descriptor
    std::vector<float> interleaved_;
};

} // namespace fxrender
