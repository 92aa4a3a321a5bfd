#include "AudioFiles.h"

#include "DemoSignal.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// Why libsndfile would not open a sound file to read, in fxrender's words.
std::string unreadableBecause(int sndfileError, const struct stat& info) {
    if (info.st_size == 0) return "it is empty";
    switch (sndfileError) {
    case SF_ERR_UNRECOGNISED_FORMAT: return "it is not a sound file (none of the formats fxrender reads)";
    case SF_ERR_SYSTEM: return "the system could not read it";
    case SF_ERR_UNSUPPORTED_ENCODING: return "its sound is in an encoding fxrender cannot read";
    default: return "it is a damaged or unfinished sound file";
    }
}

class SoundFileSource : public FrameSource {
public:
    SoundFileSource(int fd, SNDFILE* file, const SF_INFO& info, int64_t promisedFrames)
        : fd_(fd), file_(file), info_(info), promisedFrames_(std::max<int64_t>(promisedFrames, info.frames)) {}
    ~SoundFileSource() override {
        sf_close(file_);
        ::close(fd_);
    }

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
    int fd_; // libsndfile leaves it open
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
    const auto refuse = [&](const std::string& why) {
        error = "cannot read '" + path + "': " + why;
        return nullptr;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refuse(std::strerror(errno));
    struct stat file {};
    if (::fstat(fd, &file) != 0 || S_ISDIR(file.st_mode)) {
        const std::string why = S_ISDIR(file.st_mode) ? "it is a folder" : std::strerror(errno);
        ::close(fd);
        return refuse(why);
    }
    SF_INFO info{};
    SNDFILE* sound = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!sound) {
        const std::string why = unreadableBecause(sf_error(nullptr), file);
        ::close(fd);
        return refuse(why);
    }
    const auto refuseOpen = [&](const std::string& message) {
        sf_close(sound);
        ::close(fd);
        error = message;
        return nullptr;
    };
    if (info.channels < 1 || info.channels > 2)
        return refuseOpen("'" + path + "' has " + std::to_string(info.channels) +
                          " channels; only mono and stereo are taken");
    if (info.samplerate <= 0) return refuseOpen("'" + path + "' has no usable sample rate");
    int64_t promisedFrames = 0;
    if (const int64_t frameBytes = bytesPerFrame(info);
        frameBytes > 0 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
        if (const std::optional<int64_t> dataBytes = wavDataBytesInHeader(path))
            promisedFrames = *dataBytes / frameBytes;
    return std::make_unique<SoundFileSource>(fd, sound, info, promisedFrames);
}

std::unique_ptr<FrameSource> demoSource() { return std::make_unique<DemoSource>(); }

// libsndfile's virtual I/O on the output file's descriptor: every write
// goes through OutputFile::write, which says why one failed.
struct SoundWriter::Io {
    static SoundWriter& writer(void* data) { return *static_cast<SoundWriter*>(data); }
    static sf_count_t failed(SoundWriter& w, const char* what) {
        if (w.ioError_.empty()) w.ioError_ = w.output_->failure(what);
        return -1;
    }
    static sf_count_t length(void* data) {
        SoundWriter& w = writer(data);
        struct stat info {};
        return ::fstat(w.output_->descriptor(), &info) == 0 ? sf_count_t(info.st_size)
                                                            : failed(w, std::strerror(errno));
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        SoundWriter& w = writer(data);
        const off_t at = ::lseek(w.output_->descriptor(), off_t(offset), whence);
        return at >= 0 ? sf_count_t(at) : failed(w, std::strerror(errno));
    }
    static sf_count_t read(void* bytes, sf_count_t count, void* data) {
        SoundWriter& w = writer(data);
        const ssize_t n = ::read(w.output_->descriptor(), bytes, size_t(count));
        return n >= 0 ? sf_count_t(n) : failed(w, std::strerror(errno));
    }
    static sf_count_t write(const void* bytes, sf_count_t count, void* data) {
        SoundWriter& w = writer(data);
        std::string error;
        if (w.output_->write(std::string_view(static_cast<const char*>(bytes), size_t(count)), error)) return count;
        if (w.ioError_.empty()) w.ioError_ = error;
        return 0;
    }
    static sf_count_t tell(void* data) { return seek(0, SEEK_CUR, data); }
};

namespace {

// Bytes in memory as a file that libsndfile may seek in.
struct MemoryFile {
    std::string bytes;
    size_t at = 0;

    static MemoryFile& of(void* data) { return *static_cast<MemoryFile*>(data); }
    static sf_count_t length(void* data) { return sf_count_t(of(data).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        MemoryFile& m = of(data);
        const sf_count_t from = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? sf_count_t(m.at)
                                                     : sf_count_t(m.bytes.size());
        if (from + offset < 0) return -1;
        m.at = size_t(from + offset);
        return sf_count_t(m.at);
    }
    static sf_count_t read(void* bytes, sf_count_t count, void* data) {
        MemoryFile& m = of(data);
        const size_t n = m.at < m.bytes.size() ? std::min(size_t(count), m.bytes.size() - m.at) : 0;
        std::memcpy(bytes, m.bytes.data() + m.at, n);
        m.at += n;
        return sf_count_t(n);
    }
    static sf_count_t write(const void* bytes, sf_count_t count, void* data) {
        MemoryFile& m = of(data);
        if (m.bytes.size() < m.at + size_t(count)) m.bytes.resize(m.at + size_t(count));
        std::memcpy(m.bytes.data() + m.at, bytes, size_t(count));
        m.at += size_t(count);
        return count;
    }
    static sf_count_t tell(void* data) { return sf_count_t(of(data).at); }
};

// Whether libsndfile writes a file of this kind where it may seek: tells a
// format that cannot be streamed to a pipe from one that cannot hold the
// sound at all.
bool opensOnAFile(SF_INFO info) {
    static SF_VIRTUAL_IO s_io{MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write,
                              MemoryFile::tell};
    MemoryFile memory;
    SNDFILE* file = sf_open_virtual(&s_io, SFM_WRITE, &info, &memory);
    if (!file) return false;
    sf_close(file);
    return true;
}

bool isPipe(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

} // namespace

std::unique_ptr<SoundWriter> SoundWriter::create(const std::string& path, double rate, const OutputFormat& format,
                                                 std::string& error) {
    std::unique_ptr<fxcore::OutputFile> output = fxcore::OutputFile::open(path, error);
    if (!output) return nullptr;
    std::unique_ptr<SoundWriter> writer(new SoundWriter(std::move(output)));
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = 2;
    info.format = format.sndfileFormat;
    const SF_INFO asked = info;
    SNDFILE* file = nullptr;
    int systemError = 0;
    // An output written in place that is a pipe: libsndfile streams to it
    // only through a descriptor of its own, which it then never seeks (its
    // writes go out unseen by OutputFile). Any other output, a device such
    // as /dev/full included, is written through OutputFile's writes, which
    // catch every failed one (the MP3 encoder does not report its own).
    const bool streamed = writer->output_->writesInPlace() && isPipe(writer->output_->descriptor());
    if (streamed) {
        // libsndfile gets a duplicate to close, as it closes the descriptor
        // it is given when it fails to open, whatever it is told; the
        // output's own stays OutputFile's.
        const int descriptor = ::fcntl(writer->output_->descriptor(), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            error = writer->output_->failure(std::strerror(errno));
            return nullptr;
        }
        errno = 0;
        file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
        systemError = errno;
    } else {
        static SF_VIRTUAL_IO s_io{Io::length, Io::seek, Io::read, Io::write, Io::tell};
        file = sf_open_virtual(&s_io, SFM_WRITE, &info, writer.get());
    }
    if (!file) {
        const int code = sf_error(nullptr);
        // A name without an extension is a WAV file.
        const std::string kind = format.extension.empty() ? "a WAV file" : "a ." + format.extension + " file";
        if (streamed && code != SF_ERR_SYSTEM && opensOnAFile(asked))
            error = writer->output_->failure(kind + " cannot be streamed to a pipe, only written to a file; " +
                                             "a .au, .flac or .ogg file can be streamed");
        else
            error = writer->failure(code, systemError,
                                    kind + " cannot hold stereo sound at " + std::to_string(int(rate)) + " Hz");
        return nullptr;
    }
    writer->file_ = file;
    // Samples beyond full scale are clipped in a PCM file rather than wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return writer;
}

// Without a close, the output's temporary file goes with output_.
SoundWriter::~SoundWriter() {
    if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

std::string SoundWriter::failure(int sndfileError, int systemError, const std::string& otherwise) const {
    if (!ioError_.empty()) return ioError_;
    if (sndfileError == SF_ERR_SYSTEM && systemError != 0) return output_->failure(std::strerror(systemError));
    return output_->failure(otherwise);
}

bool SoundWriter::write(const float* left, const float* right, size_t n, std::string& error) {
    interleaved_.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        interleaved_[2 * i] = left[i];
        interleaved_[2 * i + 1] = right[i];
    }
    auto* file = static_cast<SNDFILE*>(file_);
    errno = 0;
    const sf_count_t written = sf_writef_float(file, interleaved_.data(), sf_count_t(n));
    const int systemError = errno;
    if (written != sf_count_t(n) || !ioError_.empty()) {
        error = failure(sf_error(file), systemError, "the encoder took no more sound");
        return false;
    }
    return true;
}

bool SoundWriter::close(std::string& error) {
    auto* file = static_cast<SNDFILE*>(file_);
    file_ = nullptr;
    // The file's header is written now: its failures are the output's too.
    errno = 0;
    const int code = sf_close(file);
    const int systemError = errno;
    if (code != 0 || !ioError_.empty()) {
        error = failure(code, systemError, "the sound file could not be finished");
        return false;
    }
    return output_->commit(error);
}

} // namespace fxrender
