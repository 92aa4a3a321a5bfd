/*
 * Adapts byte vectors to CLAP's stream callbacks, each finding its object through the stream's
 * ctx, with limits that simulate short calls, a full stream and a read error.
 */
#include "MemoryStreams.h"

#include <algorithm>
#include <cstring>

namespace fxhost {

MemoryOStream::MemoryOStream() : stream_{this, &MemoryOStream::write} {}

int64_t MemoryOStream::write(const clap_ostream* stream, const void* buffer, uint64_t size) {
    auto* self = static_cast<MemoryOStream*>(stream->ctx);
    ++self->writeCalls;
    // Fails only once full; before that, a write is cut to the room left: capacity 10 with 8
    // stored takes 2 bytes of a 5-byte write.
    if (self->bytes.size() >= self->capacity) return self->failResult;
    const size_t n = size_t(std::min<uint64_t>({size, self->maxPerCall, self->capacity - self->bytes.size()}));
    const auto* p = static_cast<const uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), p, p + n);
    return int64_t(n);
}

MemoryIStream::MemoryIStream(std::vector<uint8_t> data) : bytes(std::move(data)), stream_{this, &MemoryIStream::read} {}

int64_t MemoryIStream::read(const clap_istream* stream, void* buffer, uint64_t size) {
    auto* self = static_cast<MemoryIStream*>(stream->ctx);
    ++self->readCalls;
    if (self->position >= self->errorAt) return -1;
    const size_t available = self->bytes.size() - std::min(self->position, self->bytes.size());
    size_t n = size_t(std::min<uint64_t>({size, self->maxPerCall, available}));
    // Data before errorAt is still delivered; only the next read returns -1.
    n = std::min(n, self->errorAt - self->position);
    if (n > 0) std::memcpy(buffer, self->bytes.data() + self->position, n);
    self->position += n;
    return int64_t(n);
}

} // namespace fxhost
