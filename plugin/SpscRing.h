#pragma once

// A single-producer single-consumer ring of `Size` cells that holds at most
// Size - 1 items. One thread pushes, one thread drains (they may be the same
// thread); neither ever waits, locks or allocates, so either may be the audio
// thread. An item pushed is seen whole by the drain that takes it: the write
// index is published with release order after the cell is written, and the
// read index with release order after the cell is read.

#include <atomic>
#include <cstddef>

namespace fxcoreplug {

template <typename T, size_t Size>
class SpscRing {
    static_assert(Size >= 2 && (Size & (Size - 1)) == 0, "the ring size is a power of two");

public:
    static constexpr size_t kCapacity = Size - 1;

    // Producer. False, and nothing queued, when the ring is full.
    bool push(const T& item) {
        const size_t write = write_.load(std::memory_order_relaxed);
        const size_t next = (write + 1) & kMask;
        if (next == read_.load(std::memory_order_acquire)) return false;
        cells_[write] = item;
        write_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer. Hands `take` every item queued before the call, oldest
    // first; items pushed meanwhile wait for the next drain.
    template <typename Take>
    void drain(Take&& take) {
        size_t read = read_.load(std::memory_order_relaxed);
        const size_t write = write_.load(std::memory_order_acquire);
        while (read != write) {
            take(static_cast<const T&>(cells_[read]));
            read = (read + 1) & kMask;
        }
        read_.store(write, std::memory_order_release);
    }

    // How many items wait; exact only when neither side is running.
    size_t size() const {
        return (write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire)) & kMask;
    }

private:
    static constexpr size_t kMask = Size - 1;

    T cells_[Size] = {};
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
};

} // namespace fxcoreplug
