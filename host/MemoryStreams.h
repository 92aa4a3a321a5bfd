#pragma once

// In-memory CLAP streams for saving and loading state, able to simulate a
// host's short reads and writes and its stream errors.

#include <clap/stream.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace fxhost {

class MemoryOStream {
public:
    MemoryOStream();
    MemoryOStream(const MemoryOStream&) = delete;
    MemoryOStream& operator=(const MemoryOStream&) = delete;

    std::vector<uint8_t> bytes;
    // At most this many bytes are taken per write call.
    size_t maxPerCall = std::numeric_limits<size_t>::max();
    // Once this many bytes are stored, every write returns `failResult`
    // (0 or -1). No limit by default.
    size_t capacity = std::numeric_limits<size_t>::max();
    int64_t failResult = -1;
    int writeCalls = 0;

    const clap_ostream* stream() const { return &stream_; }

private:
    static int64_t write(const clap_ostream* stream, const void* buffer, uint64_t size);
    clap_ostream stream_;
};

class MemoryIStream {
public:
    explicit MemoryIStream(std::vector<uint8_t> data = {});
    MemoryIStream(const MemoryIStream&) = delete;
    MemoryIStream& operator=(const MemoryIStream&) = delete;

    std::vector<uint8_t> bytes;
    size_t position = 0;
    // At most this many bytes are given per read call.
    size_t maxPerCall = std::numeric_limits<size_t>::max();
    // A read at or after this position returns -1 (a stream error) instead
    // of data. No error by default.
    size_t errorAt = std::numeric_limits<size_t>::max();
    int readCalls = 0;

    const clap_istream* stream() const { return &stream_; }

private:
    static int64_t read(const clap_istream* stream, void* buffer, uint64_t size);
    clap_istream stream_;
};

} // namespace fxhost
