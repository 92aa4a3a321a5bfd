#include "AudioFiles.h"

#include "DemoSignal.h"

#include <sndfile.h>

#include <algorithm>

namespace fxrender {

namespace {

class SoundFileSource : public FrameSource {
public:
    SoundFileSource(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    ~SoundFileSource() override { sf_close(file_); }

    double sampleRate() const override { return double(info_.samplerate); }
    int64_t frames() const override { return int64_t(info_.frames); }

    size_t read(float* left, float* right, size_t n) override {
        const size_t channels = size_t(info_.channels);
        buffer_.resize(n * channels);
        const sf_count_t got = sf_readf_float(file_, buffer_.data(), sf_count_t(n));
        const size_t frames = got > 0 ? size_t(got) : 0;
        for (size_t i = 0; i < frames; ++i) {
            left[i] = buffer_[i * channels];
            right[i] = buffer_[i * channels + channels - 1]; // mono: the same sample
        }
        return frames;
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
    std::vector<float> buffer_;
};

class DemoSource : public FrameSource {
public:
    DemoSource() : frames_(pluckedPhrase(kDemoSampleRate)) {}
    double sampleRate() const override { return kDemoSampleRate; }
    int64_t frames() const override { return int64_t(frames_.size() / 2); }
    size_t read(float* left, float* right, size_t n) override {
        const size_t count = std::min(n, frames_.size() / 2 - position_);
        for (size_t i = 0; i < count; ++i) {
            left[i] = frames_[2 * (position_ + i)];
            right[i] = frames_[2 * (position_ + i) + 1];
        }
        position_ += count;
        return count;
    }

private:
    std::vector<float> frames_;
    size_t position_ = 0;
};

} // namespace

std::unique_ptr<FrameSource> openSoundFile(const std::string& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2) {
        sf_close(file);
        error = "'" + path + "' has " + std::to_string(info.channels) + " channels; only mono and stereo are taken";
        return nullptr;
    }
    if (info.samplerate <= 0) {
        sf_close(file);
        error = "'" + path + "' has no usable sample rate";
        return nullptr;
    }
    return std::make_unique<SoundFileSource>(file, info);
}

std::unique_ptr<FrameSource> demoSource() { return std::make_unique<DemoSource>(); }

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, double rate, SampleFormat format,
                                             std::string& error) {
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (format == SampleFormat::Float ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    std::unique_ptr<fxcore::OutputFile> output = fxcore::OutputFile::open(path, error);
    if (!output) return nullptr;
    // libsndfile leaves the descriptor open: the OutputFile closes it.
    SNDFILE* file = sf_open_fd(output->descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    // Samples beyond full scale are clipped in a PCM file rather than wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::unique_ptr<WavWriter>(new WavWriter(std::move(output), file));
}

// Without a close, the output's temporary file goes with output_.
WavWriter::~WavWriter() {
    if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

bool WavWriter::write(const float* left, const float* right, size_t n, std::string& error) {
    interleaved_.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        interleaved_[2 * i] = left[i];
        interleaved_[2 * i + 1] = right[i];
    }
    auto* file = static_cast<SNDFILE*>(file_);
    if (sf_writef_float(file, interleaved_.data(), sf_count_t(n)) != sf_count_t(n)) {
        error = std::string("cannot write the output: ") + sf_strerror(file);
        return false;
    }
    return true;
}

bool WavWriter::close(std::string& error) {
    auto* file = static_cast<SNDFILE*>(file_);
    file_ = nullptr;
    if (sf_close(file) != 0) {
        error = "cannot finish the output file";
        return false;
    }
    return output_->commit(error);
}

} // namespace fxrender
