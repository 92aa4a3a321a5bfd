#pragma once

// Sound files for the tests that run fxrender: reading one back, and writing
// one, or a test signal.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace fxtest {

struct Sound {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

inline Sound readSound(const std::string& path) {
    Sound s;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.format = info.format;
    s.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, s.samples.data(), info.frames);
    sf_close(file);
    return s;
}

// A WAV file of interleaved samples; `sampleFormat` is libsndfile's
// (SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, ...).
inline void writeSound(const std::string& path, int rate, int channels, int sampleFormat,
                       const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | sampleFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_float(file, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    sf_close(file);
}

// A 16-bit WAV file of `seconds`: channel c is a sine of 220 x (c + 1) Hz.
inline void writeSines(const std::string& path, int rate, int channels, double seconds) {
    const size_t frames = size_t(seconds * rate);
    std::vector<float> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] =
                0.5f * float(std::sin(2.0 * M_PI * 220.0 * (c + 1) * double(i) / rate));
    writeSound(path, rate, channels, SF_FORMAT_PCM_16, samples);
}

} // namespace fxtest
