// The program selector on its own: slots and banks built from a program
// table, name splitting, the default bank, resolving "Program" and "Mode" to
// a slot and applying the selected program to an engine when it changes (its
// audio side, ProgramApplier), and custom programs with a new selection.
#include "ProgramNames.h"
#include "ProgramSelector.h"
#include "TestPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace fxcoreplug;
using fxtest::ProgramTable;
using Modes = std::vector<int32_t>;
using BankList = std::vector<std::pair<std::string, Modes>>;

// A selector on a table of programs, with the parameter store it selects
// through and an engine its audio side applies programs to.
struct Selector {
    explicit Selector(std::vector<ProgramTable::Entry> entries)
        : table(std::move(entries)), selector(params, table.records(), table.count()) {}
    // On the compiled-in programs.
    Selector() : table({}), selector(params, kEmbeddedPrograms, kEmbeddedProgramCount) {}

    BankList banks() const {
        BankList out;
        for (const auto& b : selector.banks()) out.emplace_back(b.name, b.modes);
        return out;
    }
    void select(double program, double mode) {
        params.set(kParamProgram, program);
        params.set(kParamMode, mode);
    }
    // The slot applied, or -1 when the check applied nothing.
    int apply() {
        const std::optional<ProgramApplier::Applied> applied = selector.applier().applyIfChanged(engine);
        return applied ? applied->slot : -1;
    }
    int resolveSlot() { return selector.applier().resolveSlot(); }
    // A custom program as a state load brings one that selects the bank
    // "(loaded)" in mode 0: built, then installed with the selection.
    bool loadCustom(const std::string& hex, const std::string& name, std::string& error) {
        std::optional<ProgramSelector::CustomProgram> custom = selector.buildCustom(hex, name, error);
        if (!custom) return false;
        selector.change(std::move(custom), {ProgramSelector::kLoadedBankName, std::nullopt, 0.0});
        return true;
    }
    // The engine holds the words of the program in `slot`.
    bool engineRuns(int slot) const {
        const fxcore::FXCoreProgram* program = selector.program(slot);
        return program && engine.programLoaded && size_t(engine.programLength) == program->words.size() &&
               std::equal(program->words.begin(), program->words.end(), engine.program);
    }

    ProgramTable table;
    ParameterStore params;
    ProgramSelector selector;
    fxcore::FXCoreCore engine;
};

std::vector<ProgramTable::Entry> probes(const std::vector<std::string>& names) {
    std::vector<ProgramTable::Entry> entries;
    for (const std::string& n : names) entries.push_back({n, fxtest::probeHex(), ""});
    return entries;
}

// The three programs "dw-solvey-vozavad_0".."_2" form one bank named by the
// split rule, which is then the first bank and so the selected one.
TEST(ProgramSelector, CompiledInTableGivesOneBankOfThreeModes) {
    ASSERT_EQ(kEmbeddedProgramCount, 3);
    Selector s;
    ASSERT_EQ(s.selector.slotCount(), 4);
    ASSERT_EQ(s.selector.controlNames().size(), 4u);
    EXPECT_EQ(s.banks(), (BankList{{"dw-solvey-vozavad", {0, 1, 2}}}));
    EXPECT_EQ(s.selector.program(3), nullptr);
    EXPECT_FALSE(s.selector.controlNames()[3].parsed);
    EXPECT_EQ(s.params.value(kParamProgram), 0.0);
    EXPECT_EQ(s.selector.defaultSlot(), 0);
    EXPECT_EQ(s.selector.programName(0), "dw-solvey-vozavad_0");
    EXPECT_EQ(s.selector.programName(3), "(no custom program)");
    EXPECT_EQ(s.selector.programName(-1), "");
    EXPECT_EQ(s.selector.programName(4), "");
    EXPECT_EQ(s.selector.bankName(0), "dw-solvey-vozavad");
    EXPECT_EQ(s.selector.bankName(1), "");
    EXPECT_EQ(s.selector.bankName(-1), "");
    EXPECT_EQ(s.selector.modeCountFor(0), 3);
    EXPECT_EQ(s.selector.modeCountFor(-1), 1);
    EXPECT_EQ(s.selector.modeCountFor(1), 1);
    EXPECT_FALSE(s.engine.programLoaded); // nothing applied before the first check
    EXPECT_EQ(s.apply(), 0);
    EXPECT_TRUE(s.engineRuns(0));
}

TEST(ProgramSelector, NameSplitting) {
    struct Case {
        const char* name;
        const char* bank;
        int mode;
    };
    const Case cases[] = {
        {"a_b_2", "a_b", 2},
        {"_3", "", 3},
        {"x_", "x_", 0},
        {"x_1a", "x_1a", 0},
        {"plain", "plain", 0},
        {"k_007", "k", 7},
        {"k_1023", "k", 1023},
        {"k_1024", "k_1024", 0},             // beyond the cap: a bank of its own
        {"k_2147483648", "k_2147483648", 0}, // does not fit 32 bits
        {"k_99999999999999999999", "k_99999999999999999999", 0},
        {"k_0000000000000000000001", "k", 1},
        {"k_-1", "k_-1", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const ProgramNameParts parts = splitProgramName(c.name);
        EXPECT_EQ(parts.bank, c.bank) << c.name;
        EXPECT_EQ(parts.mode, c.mode) << c.name;
    }
}

TEST(ProgramSelector, GroupingFillsGapsAndLaterSlotsWin) {
    struct Case {
        std::vector<std::string> names;
        BankList banks;
    };
    const Case cases[] = {
        {{"k_0", "k_2"}, {{"k", {0, 0, 1}}}},
        {{"k_1"}, {{"k", {0, 0}}}},
        {{"k_2", "k_0"}, {{"k", {1, 1, 0}}}},
        {{"a_0", "a_0"}, {{"a", {1}}}}, // slot 0 is reachable through no bank
        {{"a_b_2", "_3", "x_", "plain"}, {{"a_b", {0, 0, 0}}, {"", {1, 1, 1, 1}}, {"x_", {2}}, {"plain", {3}}}},
        {{"A_0", "a_1"}, {{"A", {0}}, {"a", {1, 1}}}}, // case matters
    };
    for (const Case& c : cases) {
        Selector s(probes(c.names));
        EXPECT_EQ(s.banks(), c.banks) << c.names.front();
        // Room for every bank there can be, so the list never moves.
        EXPECT_EQ(s.selector.banks().capacity(), c.names.size() + 1);
    }
}

TEST(ProgramSelector, AProgramThatFailsToLoadLeavesItsSlotEmptyButKeepsItsNames) {
    Selector s({{"bad_0", fxtest::kBrokenHex, "NAME Broken\nPOT0 Knob"}, {"good_0", fxtest::probeHex(), ""}});
    EXPECT_EQ(s.selector.program(0), nullptr);
    EXPECT_NE(s.selector.program(1), nullptr);
    EXPECT_EQ(s.selector.programName(0), "");
    EXPECT_TRUE(s.selector.controlNames()[0].parsed);
    EXPECT_EQ(s.selector.controlNames()[0].title, "Broken");
    EXPECT_EQ(s.banks(), (BankList{{"good", {1}}}));
}

// The pedal's own bank first, else a pass-through, by exact name.
TEST(ProgramSelector, DefaultBankSelection) {
    struct Case {
        std::vector<std::string> names;
        double program;
        int active;
    };
    const Case cases[] = {
        {{"other", "passthrough", "dw-solvey-vozavad_1"}, 2, 2},
        {{"other", "passthrough_1"}, 1, 1},
        {{"other", "Passthrough"}, 0, 0}, // exact names only
        {{"other", "dw-solvey-classic_0"}, 0, 0},
        {{"z_3", "dw-solvey-vozavad_2", "dw-solvey-vozavad_1"}, 1, 2},
    };
    for (const Case& c : cases) {
        Selector s(probes(c.names));
        EXPECT_EQ(s.params.value(kParamProgram), c.program) << c.names[1];
        EXPECT_EQ(s.params.value(kParamMode), 0.0);
        EXPECT_EQ(s.selector.defaultSlot(), c.active) << c.names[1];
    }
}

// Without programs there are no banks: every check resolves slot 0, which is
// empty, and the engine is left without a program.
TEST(ProgramSelector, WithoutAnyProgramThereAreNoBanks) {
    Selector s({{"bad", fxtest::kBrokenHex, ""}});
    EXPECT_TRUE(s.selector.banks().empty());
    EXPECT_EQ(s.selector.selectedBank(), nullptr);
    EXPECT_EQ(s.resolveSlot(), 0);
    EXPECT_EQ(s.apply(), 0); // recorded
    EXPECT_FALSE(s.engine.programLoaded);
    EXPECT_EQ(s.apply(), -1); // and not tried again
}

TEST(ProgramSelector, SelectionRoundsHalvesAwayAndClampsModes) {
    Selector s(probes({"a_0", "a_1", "b_0", "b_1"}));
    struct Case {
        double program;
        double mode;
        int slot;
    };
    // Values are written through the clamp rule, as every writer does: out
    // of range they clamp, and a NaN leaves the value before it.
    const Case cases[] = {
        {0, 0, 0},   {0, 1, 1}, {0.5, 0, 2}, {0.49, 0, 0}, {1, 1, 3},   {1, 7, 3},
        {1, 1.5, 3}, {9, 0, 2}, {-3, 0, 0},  {0, -1, 0},   {NAN, 1, 1}, {1, NAN, 3},
    };
    for (const Case& c : cases) {
        s.select(c.program, c.mode);
        EXPECT_EQ(s.resolveSlot(), c.slot) << c.program << " " << c.mode;
    }
}

// A check applies when the resolved slot changes or a re-apply was asked
// for; requests made before one check are served by it.
TEST(ProgramSelector, ChecksApplyOnChangesAndRequestsOnly) {
    Selector s({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    EXPECT_EQ(s.apply(), 0);
    EXPECT_TRUE(s.engineRuns(0));
    EXPECT_EQ(s.apply(), -1);

    s.engine.sampleCounter = 77;
    s.selector.requestReapply();
    s.selector.requestReapply();
    EXPECT_EQ(s.apply(), 0);
    EXPECT_EQ(s.engine.sampleCounter, 0); // applied afresh: the engine restarts
    EXPECT_EQ(s.apply(), -1);

    s.select(0, 1);
    EXPECT_EQ(s.apply(), 1);
    EXPECT_TRUE(s.engineRuns(1));
}

// Whether the applied bank shows "Mode": only one of several modes does.
TEST(ProgramSelector, AnApplicationSaysWhetherItsBankShowsMode) {
    Selector s(probes({"a_0", "a_1", "b"}));
    auto applied = s.selector.applier().applyIfChanged(s.engine);
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->modeShown);
    s.select(1, 0);
    applied = s.selector.applier().applyIfChanged(s.engine);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->slot, 2);
    EXPECT_FALSE(applied->modeShown);
}

TEST(ProgramSelector, TwoCustomLoadsAppendLoadedOnceAndApplyEachTime) {
    Selector s({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    EXPECT_EQ(s.apply(), 0);
    const ProgramSelector::Bank* banks = s.selector.banks().data();

    std::string error = "untouched";
    s.select(0, 1);
    ASSERT_TRUE(s.loadCustom(fxtest::probeHex(), "first", error));
    EXPECT_EQ(error, "untouched");
    const fxcore::FXCoreProgram* first = s.selector.program(2);
    EXPECT_EQ(s.selector.programName(2), "first");
    EXPECT_EQ(s.selector.customName(), "first");
    EXPECT_EQ(s.selector.customHex(), fxtest::probeHex());
    EXPECT_EQ(s.params.value(kParamProgram), 1.0);
    EXPECT_EQ(s.params.value(kParamMode), 0.0);
    EXPECT_EQ(s.apply(), 2);
    EXPECT_TRUE(s.engineRuns(2));

    ASSERT_TRUE(s.loadCustom(fxtest::swapHex(), "second", error));
    EXPECT_NE(s.selector.program(2), first);
    EXPECT_EQ(s.banks(), (BankList{{"p", {0, 1}}, {"(loaded)", {2}}}));
    EXPECT_EQ(s.selector.banks().data(), banks); // the list did not move
    EXPECT_EQ(s.apply(), 2);                     // the same slot, applied afresh: the second program runs
    EXPECT_TRUE(s.engineRuns(2));
    // Nothing held it: the first program is freed at once.
    EXPECT_EQ(s.selector.retiredPrograms(), 0u);
}

TEST(ProgramSelector, AFailedCustomLoadChangesNothing) {
    Selector s({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    EXPECT_EQ(s.apply(), 0);
    s.select(0, 1);
    std::string error;
    EXPECT_FALSE(s.loadCustom(fxtest::kBrokenHex, "broken", error));
    fxcore::FXCoreProgram reference;
    EXPECT_EQ(error, reference.loadFromText(fxtest::kBrokenHex).error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.params.value(kParamProgram), 0.0);
    EXPECT_EQ(s.params.value(kParamMode), 1.0);
    EXPECT_EQ(s.selector.banks().size(), 1u);
    EXPECT_EQ(s.selector.program(2), nullptr);
    EXPECT_EQ(s.selector.customName(), "");
    EXPECT_EQ(s.selector.programName(2), "(no custom program)");
    EXPECT_EQ(s.apply(), 1); // only the mode change is applied
}

// A change without a custom program: the bank by name when there is one,
// else the value given; a value not given stays; every value goes through
// the store's rule; the next check applies afresh, the same slot too.
TEST(ProgramSelector, AChangeSelectsByNameElseByValueThroughTheStoresRule) {
    struct Case {
        const char* what;
        const char* bank;
        std::optional<double> program, mode;
        double programAfter, modeAfter;
        int slot;
    };
    const Case cases[] = {
        {"the bank by name wins over the value", "p", 1, 1, 0, 1, 1},
        {"no bank of that name: the value", "gone", 0, std::nullopt, 0, 1, 1},
        {"no name: the value", "", 0, 0, 0, 0, 0},
        {"nothing given: the selection stays", "", std::nullopt, std::nullopt, 1, 1, 2},
        {"\"(loaded)\" before any custom program is no bank", "(loaded)", std::nullopt, std::nullopt, 1, 1, 2},
        {"a NaN is ignored, a value outside the range clamps", "", NAN, 99, 1, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Selector s({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}, {"q", fxtest::probeHex(), ""}});
        s.select(1, 1);
        ASSERT_EQ(s.apply(), 2);
        s.selector.change(std::nullopt, {c.bank, c.program, c.mode});
        EXPECT_EQ(s.params.value(kParamProgram), c.programAfter);
        EXPECT_EQ(s.params.value(kParamMode), c.modeAfter);
        EXPECT_EQ(s.apply(), c.slot);
        EXPECT_EQ(s.selector.program(3), nullptr); // no custom program, no "(loaded)"
        EXPECT_EQ(s.selector.banks().size(), 2u);
    }
}

// The selection applies in turn the default bank's first mode, the custom
// program once installed (through "(loaded)", slot 2), and another mode of
// the first bank.
TEST(ProgramSelector, TheDefaultTheCustomProgramAndAnotherModeApplyInTurn) {
    Selector s({{"p_0", fxtest::probeHex(), ""}, {"p_1", fxtest::swapHex(), ""}});
    EXPECT_EQ(s.apply(), 0);
    std::string error;
    ASSERT_TRUE(s.loadCustom(fxtest::probeHex(), "x", error));
    EXPECT_EQ(s.apply(), 2);
    EXPECT_TRUE(s.engineRuns(2));
    s.select(0, 1);
    EXPECT_EQ(s.apply(), 1);
    EXPECT_TRUE(s.engineRuns(1));
}

TEST(ProgramSelector, ValueTextsOfProgramAndMode) {
    Selector s(probes({"a_0", "a_1", "a_2", "solo"}));
    struct Case {
        double program; // stored
        bool isMode;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, false, 0, "a"},        {0, false, 1, "solo"},   {0, false, 0.5, "solo"}, {0, false, 2, "-"},
        {0, true, 0, "0: a_0"},    {0, true, 2, "2: a_2"},  {0, true, 2.6, "-"},     {0, true, -0.6, "-"},
        {0, true, -0.4, "0: a_0"}, {1, true, 0, "0: solo"}, {1, true, 1, "-"},
    };
    for (const Case& c : cases) {
        s.params.set(kParamProgram, c.program);
        EXPECT_EQ(c.isMode ? s.selector.modeText(c.value) : s.selector.programText(c.value), c.text)
            << c.program << " " << c.value;
    }
    Selector none({{"bad", fxtest::kBrokenHex, ""}});
    EXPECT_EQ(none.selector.modeText(0), "0: -");
    EXPECT_EQ(none.selector.programText(0), "-");
}

} // namespace
