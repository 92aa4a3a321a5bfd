// The CLAP headers compile as C++ and have the record layouts the host ABI expects.
#include <clap/entry.h>
#include <clap/events.h>
#include <clap/version.h>
#include <gtest/gtest.h>

TEST(ClapHeaders, EventRecordSizesMatchTheAbi) {
    EXPECT_EQ(sizeof(clap_event_param_value), 56u);
    EXPECT_EQ(sizeof(clap_event_param_gesture), 20u);
    EXPECT_EQ(sizeof(clap_event_header), 16u);
}

TEST(ClapHeaders, ProvideVersionOneOrLater) {
    const clap_version v = CLAP_VERSION;
    EXPECT_GE(v.major, 1u);
    EXPECT_TRUE(clap_version_is_compatible(v));
}
