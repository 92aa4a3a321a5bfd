// The test host's memory streams: short reads and writes and stream errors
// as a host may produce them, for the state tests that rely on them.
#include "MemoryStreams.h"

#include <gtest/gtest.h>

namespace {

using fxhost::MemoryIStream;
using fxhost::MemoryOStream;

TEST(HostStreams, ShortWritesAndAFullStream) {
    MemoryOStream out;
    out.maxPerCall = 3;
    out.capacity = 5;
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const clap_ostream* s = out.stream();
    EXPECT_EQ(s->write(s, data, 8), 3);
    EXPECT_EQ(s->write(s, data + 3, 5), 2); // only room for two
    EXPECT_EQ(s->write(s, data + 5, 3), -1);
    out.failResult = 0;
    EXPECT_EQ(s->write(s, data + 5, 3), 0);
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(out.writeCalls, 4);
}

TEST(HostStreams, ShortReadsEndAndErrors) {
    MemoryIStream in({1, 2, 3, 4, 5, 6});
    in.maxPerCall = 4;
    in.errorAt = 5;
    const clap_istream* s = in.stream();
    uint8_t buffer[8] = {};
    EXPECT_EQ(s->read(s, buffer, 8), 4);
    EXPECT_EQ(s->read(s, buffer + 4, 8), 1); // up to the error
    EXPECT_EQ(s->read(s, buffer + 5, 8), -1);
    EXPECT_EQ(buffer[4], 5);

    MemoryIStream whole({9, 8});
    uint8_t two[4] = {};
    EXPECT_EQ(whole.stream()->read(whole.stream(), two, 4), 2);
    EXPECT_EQ(whole.stream()->read(whole.stream(), two, 4), 0); // the end
}

} // namespace
