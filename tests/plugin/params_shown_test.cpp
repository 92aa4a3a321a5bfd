// What the host is shown of the parameters, on its own: the published view
// (the applied slot and whether its bank shows "Mode"), when a change leaves
// a check pending, and when the check asks the host to rescan.
#include "ParameterStore.h"
#include "ParamsShown.h"

#include <gtest/gtest.h>

namespace {

using namespace fxcoreplug;

// Slots 0 and 1 show the same; slot 2 names a pot otherwise; slot 3 has no
// parsed names.
std::vector<ControlNames> namesBySlot() {
    return {ControlNames::parse("TITLE Pedal\nPOT0 Level\n"), ControlNames::parse("TITLE Pedal\nPOT0 Level\n"),
            ControlNames::parse("TITLE Pedal\nPOT0 Tone\n"), ControlNames{}};
}

clap_param_info infoOf(const ParamsShown& shown, uint32_t id) {
    for (uint32_t row = 0; row < uint32_t(kParamCount); ++row) {
        clap_param_info info{};
        if (shown.info(row, &info) && info.id == id) return info;
    }
    ADD_FAILURE() << "no parameter " << id;
    return {};
}

TEST(ParamsShown, APublishedViewLeavesACheckOnlyWhenItShowsOtherParameters) {
    const std::vector<ControlNames> names = namesBySlot();
    ParamsShown shown(names, 0, true);
    EXPECT_FALSE(shown.rescanPending());
    struct Step {
        int slot;
        bool modeShown;
        bool pending;
    };
    const Step steps[] = {
        {0, true, false}, // applied again
        {1, true, false}, // the same names
        {2, true, true},  // a pot named otherwise
        {2, false, true}, // "Mode" hidden
        {1, false, true}, {1, false, false}, {3, false, true},
        {0, false, true}, {-1, false, true}, // a slot outside shows default names, unlike slot 0
    };
    for (const Step& step : steps) {
        EXPECT_EQ(shown.publish(step.slot, step.modeShown), step.pending) << step.slot << " " << step.modeShown;
        EXPECT_EQ(shown.slot(), step.slot);
    }
    EXPECT_TRUE(shown.rescanPending());
    EXPECT_TRUE(shown.takeRescan());
    EXPECT_FALSE(shown.rescanPending());
    EXPECT_FALSE(shown.takeRescan()); // taken
}

// The check compares with what the host was last given: a change undone,
// or read through get_info already, asks for no rescan.
TEST(ParamsShown, TheCheckComparesWithWhatTheHostWasGiven) {
    const std::vector<ControlNames> names = namesBySlot();
    {
        ParamsShown shown(names, 0, true);
        shown.publish(2, true);
        shown.publish(0, true);
        EXPECT_FALSE(shown.takeRescan()); // there and back
    }
    {
        ParamsShown shown(names, 0, true);
        shown.publish(2, true);
        EXPECT_STREQ(infoOf(shown, kParamPot0).name, "Tone");
        for (uint32_t row = 0; row < uint32_t(kParamCount); ++row) {
            clap_param_info info{};
            shown.info(row, &info);
        }
        EXPECT_FALSE(shown.takeRescan()); // the host read it all
    }
    {
        ParamsShown shown(names, 0, true);
        shown.publish(2, true);
        EXPECT_TRUE(shown.takeRescan());
        shown.publish(2, true);
        EXPECT_FALSE(shown.takeRescan());
    }
}

TEST(ParamsShown, InfoFollowsThePublishedView) {
    const std::vector<ControlNames> names = namesBySlot();
    ParamsShown shown(names, 2, true);
    EXPECT_STREQ(infoOf(shown, kParamPot0).name, "Tone");
    EXPECT_STREQ(infoOf(shown, kParamPot0).module, "Pedal");
    EXPECT_FALSE(infoOf(shown, kParamMode).flags & CLAP_PARAM_IS_HIDDEN);
    EXPECT_TRUE(infoOf(shown, kParamPot0 + 1).flags & CLAP_PARAM_IS_HIDDEN);
    shown.publish(3, false);
    EXPECT_STREQ(infoOf(shown, kParamPot0).name, "POT0");
    EXPECT_STREQ(infoOf(shown, kParamPot0).module, "Pots");
    EXPECT_TRUE(infoOf(shown, kParamMode).flags & CLAP_PARAM_IS_HIDDEN);
    EXPECT_FALSE(infoOf(shown, kParamPot0 + 1).flags & CLAP_PARAM_IS_HIDDEN);

    // A slot outside the list shows every pot and switch under its own name.
    for (int slot : {-1, 4, 1000}) {
        shown.publish(slot, true);
        EXPECT_STREQ(infoOf(shown, kParamPot0).name, "POT0");
        EXPECT_FALSE(infoOf(shown, kParamPot0).flags & CLAP_PARAM_IS_HIDDEN);
        EXPECT_TRUE(infoOf(shown, kParamEnable).flags & CLAP_PARAM_IS_HIDDEN);
    }

    clap_param_info info{};
    EXPECT_FALSE(shown.info(uint32_t(kParamCount), &info));
    EXPECT_FALSE(shown.info(0, nullptr));
}

} // namespace
