#include "AudioFiles.h"

#include "DemoSignal.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace fxrender {

namespace {

// The bytes of one frame in the sample formats that store every frame in the
// same number of bytes; 0 for the others (the compressed ones).
int64_t bytesPerFrame(const SF_INFO& info) {
    int64_t sampleBytes = 0;
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: sampleBytes = 1; break;
    case SF_FORMAT_PCM_16: sampleBytes = 2; break;
    case SF_FORMAT_PCM_24: sampleBytes = 3; break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: sampleBytes = 4; break;
    case SF_FORMAT_DOUBLE: sampleBytes = 8; break;
    default: break;
    }
    return sampleBytes * info.channels;
}

// The length of the sample data a WAV file's header gives; none for another
// kind of file, and for a header that leaves the length open (0 or
// 0xFFFFFFFF, as a recorder writes while it records). libsndfile reads a
// file cut short as far as it goes and gives that as its length; the header
// still tells what is missing.
std::optional<int64_t> wavDataBytesInHeader(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt; // a pipe reads only once
    std::ifstream in(path, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        const uint32_t size =
            uint32_t(chunk[4]) | uint32_t(chunk[5]) << 8 | uint32_t(chunk[6]) << 16 | uint32_t(chunk[7]) << 24;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (size == 0 || size == 0xFFFFFFFFu) return std::nullopt;
            return int64_t(size);
        }
        in.seekg(std::streamoff(size) + (size & 1), std::ios::cur); // chunks are padded to even lengths
    }
    return std::nullopt;
}

class SoundFileSource : public FrameSource {
public:
    SoundFileSource(SNDFILE* file, const SF_INFO& info, int64_t promisedFrames)
        : file_(file), info_(info), promisedFrames_(std::max<int64_t>(promisedFrames, info.frames)) {}
    ~SoundFileSource() override { sf_close(file_); }

    double sampleRate() const override { return double(info_.samplerate); }
    int64_t frames() const override { return int64_t(info_.frames); }
    int64_t missingFrames() const override { return std::max<int64_t>(promisedFrames_ - framesRead_, 0); }

    size_t read(float* left, float* right, size_t n) override {
        const size_t channels = size_t(info_.channels);
        buffer_.resize(n * channels);
        const sf_count_t got = sf_readf_float(file_, buffer_.data(), sf_count_t(n));
        const size_t frames = got > 0 ? size_t(got) : 0;
        for (size_t i = 0; i < frames; ++i) {
            left[i] = buffer_[i * channels];
            right[i] = buffer_[i * channels + channels - 1]; // mono: the same sample
        }
        framesRead_ += int64_t(frames);
        return frames;
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
    int64_t promisedFrames_; // by the header, or by libsndfile when more
    int64_t framesRead_ = 0;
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
    int64_t promisedFrames = 0;
    if (const int64_t frameBytes = bytesPerFrame(info);
        frameBytes > 0 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
        if (const std::optional<int64_t> dataBytes = wavDataBytesInHeader(path))
            promisedFrames = *dataBytes / frameBytes;
    return std::make_unique<SoundFileSource>(file, info, promisedFrames);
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
