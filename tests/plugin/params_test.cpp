// The parameters as the host sees them: the table, parameter information
// with names and visibility that follow the running program, and the value
// texts of "Program" and "Mode" (the clamp rule and the other texts are the
// parameter store's: parameter_store_test.cpp).
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using fxcoreplug::FXCorePlugin;
using namespace fxcoreplug;
using fxtest::ProgramTable;

// Walks the rows in order and returns the info whose id matches. An id that no row reports records
// a test failure and yields a zeroed info, so the checks that follow fail instead of reading stale
// fields.
clap_param_info infoOf(const FXCorePlugin& p, uint32_t id) {
    for (uint32_t i = 0; i < p.paramsCount(); ++i) {
        clap_param_info info{};
        if (p.paramsInfo(i, &info) && info.id == id) return info;
    }
    ADD_FAILURE() << "no parameter " << id;
    return {};
}

bool hidden(const FXCorePlugin& p, uint32_t id) { return (infoOf(p, id).flags & CLAP_PARAM_IS_HIDDEN) != 0; }

// Returns "<false>" when the plug-in declines, so a refused text and a real text compare in one
// EXPECT_EQ. The buffer has CLAP_NAME_SIZE bytes, as a host's would.
std::string text(const FXCorePlugin& p, uint32_t id, double v) {
    char buffer[CLAP_NAME_SIZE] = {};
    if (!p.paramsValueToText(id, v, buffer, sizeof(buffer))) return "<false>";
    return buffer;
}

// Runs one block so that the selected program becomes the active one.
void applySelection(FXCorePlugin& p) {
    fxhost::AudioBlock block(8);
    fxtest::runBlock(p, block, 8);
}

TEST(Params, TableRowsInOrder) {
    const std::vector<ParamDef>& defs = ParameterStore::paramDefs();
    ASSERT_EQ(defs.size(), 18u);
    const uint32_t ids[18] = {100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204, 300, 301, 400, 401, 402, 500, 501};
    const uint32_t am = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE;
    const uint32_t sa = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
    // The two masks are pinned to their numeric values, so any change in the CLAP flag constants
    // shows up here first.
    EXPECT_EQ(am, 0x420u);
    EXPECT_EQ(sa, 0x21u);
    for (size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(defs[i].id, ids[i]);
        // Ids below 200 are the six pots and ids from 500 up are the two trims; these are
        // continuous. The switches, ENABLE, TAP, Program, Monitor and Mode fall in between and are
        // stepped.
        const bool continuous = ids[i] < 200 || ids[i] >= 500;
        EXPECT_EQ(defs[i].flags, continuous ? am : sa) << ids[i];
    }
    FXCorePlugin p(nullptr);
    // Program's maximum is the count of compiled-in programs, three, while Mode's maximum is 7.
    EXPECT_EQ(ParameterStore::defFor(400)->maxValue, 3.0);
    EXPECT_EQ(ParameterStore::defFor(402)->maxValue, 7.0);
    EXPECT_EQ(ParameterStore::defFor(300)->defaultValue, 1.0);
    EXPECT_EQ(ParameterStore::defFor(100)->defaultValue, 0.5);
    EXPECT_STREQ(ParameterStore::defFor(500)->name, "Input Trim");
    EXPECT_STREQ(ParameterStore::defFor(500)->module, "Levels");
    EXPECT_EQ(ParameterStore::defFor(999), nullptr);
    // On a fresh plug-in every row starts at its table default, except Program (400), which this
    // comparison leaves out.
    for (size_t i = 0; i < 18; ++i)
        if (ids[i] != 400) {
            EXPECT_EQ(p.paramValue(ids[i]), defs[i].defaultValue);
        }
}

TEST(Params, InfoForTheLastRowAndPastTheEnd) {
    FXCorePlugin p(nullptr);
    EXPECT_EQ(p.paramsCount(), 18u);
    clap_param_info info{};
    // Row 17 is the last of the 18 rows: Output Trim, ranging from -24 to +24 dB with 0 as its
    // default.
    ASSERT_TRUE(p.paramsInfo(17, &info));
    EXPECT_EQ(info.id, 501u);
    EXPECT_STREQ(info.name, "Output Trim");
    EXPECT_STREQ(info.module, "Levels");
    EXPECT_EQ(info.min_value, -24.0);
    EXPECT_EQ(info.max_value, 24.0);
    EXPECT_EQ(info.default_value, 0.0);
    EXPECT_EQ(info.cookie, nullptr);
    // Index 18 is one past the end. The id 77 surviving the call shows that a refused call leaves
    // the caller's struct as it was.
    clap_param_info untouched{};
    untouched.id = 77;
    EXPECT_FALSE(p.paramsInfo(18, &untouched));
    EXPECT_EQ(untouched.id, 77u);
}

// Pot and switch indices (the editor's places, the trigger mask, the pulse
// countdowns) and their parameter ids, both ways; any other id gives -1.
TEST(Params, PotAndSwitchIndicesAndTheirIds) {
    struct Case {
        uint32_t id;
        int pot;
        int switchIndex;
    };
    // Pot ids 100 to 105 give pot indices 0 to 5, and switch ids 200 to 204 give switch indices 0
    // to 4. TAP (301) is switch 5. ENABLE (300), Mode (402) and neighbours such as 99, 106, 199 or
    // 205 give -1 for both.
    const Case cases[] = {
        {99, -1, -1},  {100, 0, -1}, {105, 5, -1}, {106, -1, -1}, {199, -1, -1}, {200, -1, 0},
        {201, -1, 1},  {202, -1, 2}, {203, -1, 3}, {204, -1, 4},  {205, -1, -1}, {300, -1, -1},
        {301, -1, 5},  {402, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(potIndexFor(c.id), c.pot) << c.id;
        EXPECT_EQ(switchIndexFor(c.id), c.switchIndex) << c.id;
        // The reverse mapping is checked only where an index exists, so each valid index must lead
        // back to its own id.
        if (c.pot >= 0) {
            EXPECT_EQ(potParamIdFor(c.pot), c.id);
        }
        if (c.switchIndex >= 0) {
            EXPECT_EQ(switchParamIdFor(c.switchIndex), c.id);
        }
    }
    EXPECT_EQ(kTapSwitch, 5);
    EXPECT_EQ(kSwitchCount, 6);
    EXPECT_EQ(switchParamIdFor(6), 301u); // any index from TAP's on names TAP
}

TEST(Params, UnparsedNamesShowEveryPotAndSwitch) {
    fxtest::ProbePlugin probe; // the probe program has no control names
    FXCorePlugin& p = *probe.plugin;
    // Names follow the running program, so a block must first make the probe program the active
    // one.
    applySelection(p);
    for (uint32_t k = 0; k < 6; ++k) {
        const clap_param_info info = infoOf(p, 100 + k);
        EXPECT_EQ(std::string(info.name), "POT" + std::to_string(k));
        EXPECT_STREQ(info.module, "Pots");
        EXPECT_FALSE(info.flags & CLAP_PARAM_IS_HIDDEN);
    }
    for (uint32_t k = 0; k < 5; ++k) {
        const clap_param_info info = infoOf(p, 200 + k);
        EXPECT_EQ(std::string(info.name), "SW" + std::to_string(k));
        EXPECT_STREQ(info.module, "Switches");
        EXPECT_FALSE(info.flags & CLAP_PARAM_IS_HIDDEN);
    }
    // With no names parsed, TAP stays visible under its own name while ENABLE is hidden.
    EXPECT_STREQ(infoOf(p, 301).name, "TAP");
    EXPECT_FALSE(hidden(p, 301));
    EXPECT_STREQ(infoOf(p, 300).name, "ENABLE");
    EXPECT_TRUE(hidden(p, 300));

    // The custom program, which has no names either, shows the same.
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::probeHex(), "custom"));
    applySelection(p);
    // The loaded program runs from slot 1, and its rows show the same default names and visibility
    // as the probe's.
    ASSERT_EQ(p.activeSlot(), 1);
    EXPECT_STREQ(infoOf(p, 103).name, "POT3");
    EXPECT_FALSE(hidden(p, 103));
    EXPECT_TRUE(hidden(p, 300));
}

TEST(Params, ParsedNamesDecideNamesModulesAndVisibility) {
    // One record whose names text has a title, pot labels with and without a toggle or mode
    // keyword, a pot marked none, a named switch and a named ENABLE. The cases below record the
    // name, module and visibility that each of these produces.
    const ProgramTable table({{"named", fxtest::probeHex(),
                               "TITLE My Pedal\nPOT0 Level\nPOT1 sw-toggle sw0 sw1 Tone\nPOT2 mode Modes\n"
                               "POT3 pot-toggle Range\nPOT4 none\nSW2 Boost\nENABLE Bypass\n"}});
    FXCorePlugin p(nullptr, table.records(), table.count());
    applySelection(p);
    struct Case {
        uint32_t id;
        const char* name;
        const char* module;
        bool hidden;
    };
    // With a TITLE line, each pot and switch row takes the title as its module, while Program,
    // Monitor, Mode and the trims keep their fixed modules. Mode is hidden because the table holds
    // a single record.
    const Case cases[] = {
        {100, "Level", "My Pedal", false}, {101, "Tone", "My Pedal", true},      {102, "Modes", "My Pedal", true},
        {103, "Range", "My Pedal", false}, {104, "POT4", "My Pedal", true},      {105, "POT5", "My Pedal", true},
        {200, "SW0", "My Pedal", true},    {202, "Boost", "My Pedal", false},    {300, "Bypass", "My Pedal", true},
        {301, "TAP", "My Pedal", true},    {400, "Program", "Program", false},   {401, "Monitor", "Program", false},
        {402, "Mode", "Program", true},    {500, "Input Trim", "Levels", false}, {501, "Output Trim", "Levels", false},
    };
    for (const Case& c : cases) {
        const clap_param_info info = infoOf(p, c.id);
        EXPECT_STREQ(info.name, c.name) << c.id;
        EXPECT_STREQ(info.module, c.module) << c.id;
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_HIDDEN) != 0, c.hidden) << c.id;
    }
}

TEST(Params, ParsedNamesWithoutTitleKeepTheModules) {
    // Without a TITLE line, the pot and switch rows keep the modules "Pots" and "Switches", but a
    // named TAP is shown under its label.
    const ProgramTable table({{"named", fxtest::probeHex(), "POT0 Level\nTAP Tempo\n"}});
    FXCorePlugin p(nullptr, table.records(), table.count());
    applySelection(p);
    EXPECT_STREQ(infoOf(p, 100).module, "Pots");
    EXPECT_STREQ(infoOf(p, 301).module, "Switches");
    EXPECT_STREQ(infoOf(p, 301).name, "Tempo");
    EXPECT_FALSE(hidden(p, 301));
}

TEST(Params, LongNamesAreCutToTheHostBuffers) {
    // The 400-character label and the 1500-character title are longer than the host's fields. Each
    // comes back cut to the field size less one, so the terminating zero still fits.
    const std::string longLabel(400, 'x');
    const std::string longTitle(1500, 't');
    const ProgramTable table({{"long", fxtest::probeHex(), "TITLE " + longTitle + "\nPOT0 " + longLabel + "\n"}});
    FXCorePlugin p(nullptr, table.records(), table.count());
    applySelection(p);
    const clap_param_info info = infoOf(p, 100);
    EXPECT_EQ(std::strlen(info.name), size_t(CLAP_NAME_SIZE - 1));
    EXPECT_EQ(std::strlen(info.module), size_t(CLAP_PATH_SIZE - 1));

    // A four-byte buffer takes three characters of "-3.0 dB" plus the terminating zero, and the
    // call still reports success.
    char small[4];
    EXPECT_TRUE(p.paramsValueToText(500, -3, small, sizeof(small)));
    EXPECT_STREQ(small, "-3.");
}

// "Mode" follows the bank the running program was applied from: a new
// selection shows once the next block applies it.
TEST(Params, ModeIsShownOnlyForABankOfSeveralModes) {
    // On a fresh plug-in the compiled-in bank shows Mode. Loading a custom program changes nothing
    // until a block applies it, and then Mode hides. Selecting bank 0 again shows Mode only after
    // the next block runs.
    FXCorePlugin p(nullptr);
    EXPECT_FALSE(hidden(p, 402));
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::probeHex(), "custom"));
    EXPECT_FALSE(hidden(p, 402));
    applySelection(p);
    EXPECT_TRUE(hidden(p, 402)); // "(loaded)" has one mode
    p.parameters().set(400, 0);
    EXPECT_TRUE(hidden(p, 402));
    applySelection(p);
    EXPECT_FALSE(hidden(p, 402));
    for (uint32_t id : {400u, 401u, 500u, 501u}) EXPECT_FALSE(hidden(p, id));

    // When no program loads, Mode is hidden, but Program, Monitor and both trims stay visible.
    const ProgramTable none({{"bad", fxtest::kBrokenHex, ""}});
    FXCorePlugin empty(nullptr, none.records(), none.count());
    EXPECT_TRUE(hidden(empty, 402));
    for (uint32_t id : {400u, 401u, 500u, 501u}) EXPECT_FALSE(hidden(empty, id));
}

TEST(Params, AnIdOutsideTheTable) {
    FXCorePlugin p(nullptr);
    // An unknown id reads 0.0 and has no text, yet text-to-value still parses "2.5" as a plain
    // number. paramsValue leaves out untouched when it fails.
    EXPECT_EQ(p.paramValue(999), 0.0);
    double out = 42.0;
    EXPECT_FALSE(p.paramsValue(999, &out));
    EXPECT_EQ(out, 42.0);
    EXPECT_EQ(text(p, 999, 1.0), "<false>");
    EXPECT_TRUE(p.paramsTextToValue(999, "2.5", &out));
    EXPECT_EQ(out, 2.5);
    EXPECT_TRUE(p.paramsValue(100, &out));
    EXPECT_EQ(out, 0.5);
}

TEST(Params, ValueTexts) {
    FXCorePlugin p(nullptr); // one bank, "dw-solvey-vozavad"
    struct Case {
        uint32_t id;
        double value;
        const char* text;
    };
    // Program rounds its value to a bank index: -0.4 gives 0 and 0.5 gives 1. The values 2.0, NaN
    // and 1e300 name no bank and give "-". Mode rounds the same way into the selected bank's modes
    // 0 to 2 and shows "index: name_index". Here 1.4 gives 1, 2.6 rounds to 3 and -0.6 to -1, and
    // both of those fall outside and give "-".
    const Case cases[] = {
        {100, 0.5, "0.500"}, // the store's texts (ParameterStore.ValueTexts)
        {400, 0.0, "dw-solvey-vozavad"},
        {400, 2.0, "-"},
        {400, 0.5, "-"}, // names bank 1, which does not exist
        {400, -0.4, "dw-solvey-vozavad"},
        {400, NAN, "-"},
        {400, 1e300, "-"},
        {402, 0.0, "0: dw-solvey-vozavad_0"},
        {402, 2.0, "2: dw-solvey-vozavad_2"},
        {402, 1.4, "1: dw-solvey-vozavad_1"},
        {402, 2.6, "-"},
        {402, -0.6, "-"},
        {402, -0.4, "0: dw-solvey-vozavad_0"},
        {402, NAN, "-"},
        {500, -3.0, "-3.0 dB"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(p, c.id, c.value), c.text) << c.id << " " << c.value;

    // "Program" 0.5 names bank 1 once there is one.
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::probeHex(), "mine"));
    // Loading "mine" adds bank 1, named "(loaded)", and selects it. From then on Mode's texts come
    // from that bank's single mode, labelled with the name that was given.
    EXPECT_EQ(text(p, 400, 0.5), "(loaded)");
    EXPECT_EQ(text(p, 402, 0.0), "0: mine"); // the selected bank is now "(loaded)"
    EXPECT_EQ(text(p, 402, 1.0), "-");
}

TEST(Params, ModeTextWithoutBanksAndForAnEmptyBankName) {
    const ProgramTable none({{"bad", fxtest::kBrokenHex, ""}});
    FXCorePlugin empty(nullptr, none.records(), none.count());
    // With no banks at all, Mode 0 still gives "0: -", while Mode 1 and Program 0 give "-".
    EXPECT_EQ(text(empty, 402, 0.0), "0: -");
    EXPECT_EQ(text(empty, 402, 1.0), "-");
    EXPECT_EQ(text(empty, 400, 0.0), "-");

    // A record named "_0" has an empty bank name, so Program shows "-", while Mode labels its one
    // mode with the record name.
    const ProgramTable unnamed({{"_0", fxtest::probeHex(), ""}});
    FXCorePlugin p(nullptr, unnamed.records(), unnamed.count());
    EXPECT_EQ(text(p, 400, 0.0), "-"); // the bank's name is empty
    EXPECT_EQ(text(p, 402, 0.0), "0: _0");
}

TEST(Params, TextToValue) {
    FXCorePlugin p(nullptr);
    struct Case {
        uint32_t id;
        const char* text;
        bool ok;
        double value;
    };
    // Program accepts only the exact bank name, so a trailing space or a bare index fails. Mode
    // accepts its own text. A NaN text is refused for a pot, just as the store refuses it.
    const Case cases[] = {
        {200, "pressed", true, 1.0}, // the store's texts (ParameterStore.TextToValue)
        {400, "dw-solvey-vozavad", true, 0.0},
        {400, "dw-solvey-vozavad ", false, 0.0},
        {400, "0", false, 0.0},
        {500, "-3.0 dB", true, -3.0},
        {402, "1: dw-solvey-vozavad_1", true, 1.0},
        {100, "nan", false, 0.0},
    };
    for (const Case& c : cases) {
        // out starts at -123, so a refused parse can be seen to leave it unchanged.
        double out = -123.0;
        EXPECT_EQ(p.paramsTextToValue(c.id, c.text, &out), c.ok) << c.id << " '" << c.text << "'";
        EXPECT_EQ(out, c.ok ? c.value : -123.0) << c.id << " '" << c.text << "'";
    }
    double out = 0;
    EXPECT_FALSE(p.paramsTextToValue(100, nullptr, &out));

    const ProgramTable none({{"bad", fxtest::kBrokenHex, ""}});
    FXCorePlugin empty(nullptr, none.records(), none.count());
    // With no banks, an empty text names nothing for Program and is refused.
    EXPECT_FALSE(empty.paramsTextToValue(400, "", &out));
}

} // namespace
