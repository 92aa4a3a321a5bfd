// The single-producer single-consumer ring on its own: order, capacity,
// wrap-around, a drain that takes only what was there when it began, and a
// producer and a consumer on two threads (run under ThreadSanitizer too).
#include "SpscRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using fxcoreplug::SpscRing;

template <typename Ring>
std::vector<int> drained(Ring& ring) {
    std::vector<int> out;
    ring.drain([&](int v) { out.push_back(v); });
    return out;
}

TEST(SpscRing, HoldsOneLessThanItsSizeInOrder) {
    SpscRing<int, 8> ring;
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_TRUE(drained(ring).empty());
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(ring.push(i)) << i;
    EXPECT_FALSE(ring.push(99)); // full: refused, nothing lost
    EXPECT_EQ(ring.size(), 7u);
    EXPECT_EQ(drained(ring), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ring.size(), 0u);
}

// Many rounds past the end of the cells: indices wrap, order holds.
TEST(SpscRing, WrapsAround) {
    SpscRing<int, 4> ring;
    int next = 0, expected = 0;
    for (int round = 0; round < 50; ++round) {
        const int n = 1 + round % 3;
        for (int i = 0; i < n; ++i) ASSERT_TRUE(ring.push(next++));
        for (int v : drained(ring)) ASSERT_EQ(v, expected++);
    }
    EXPECT_EQ(expected, next);
}

// Items pushed while a drain runs wait for the next drain.
TEST(SpscRing, ADrainTakesWhatWasThereWhenItBegan) {
    SpscRing<int, 8> ring;
    ring.push(1);
    ring.push(2);
    std::vector<int> seen;
    ring.drain([&](int v) {
        seen.push_back(v);
        ring.push(v + 10);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(drained(ring), (std::vector<int>{11, 12}));
}

// A record larger than a word arrives whole and in order while both sides
// run at once.
TEST(SpscRing, TwoThreads) {
    struct Record {
        uint32_t serial = 0;
        double copy = 0.0;
        uint32_t check = 0;
    };
    SpscRing<Record, 16> ring;
    constexpr uint32_t kCount = 200000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kCount;) {
            if (ring.push(Record{i, double(i), ~i})) ++i;
        }
    });
    uint32_t expected = 0;
    bool whole = true;
    while (expected < kCount) {
        ring.drain([&](const Record& r) {
            whole = whole && r.serial == expected && r.copy == double(expected) && r.check == ~expected;
            ++expected;
        });
    }
    producer.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(ring.size(), 0u);
}

} // namespace
