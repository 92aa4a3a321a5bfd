// The saved state: the "FXC1" blob as written, loading every version, the
// pairs, the strings and their length cap, the custom program, the bank by
// name, the forced re-apply, and every way a load can fail, through streams
// that take or give a few bytes at a time or report errors.
#include "MemoryStreams.h"
#include "PluginTestSupport.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <clap/ext/state.h>

#include <cmath>
#include <cstring>

namespace {

using namespace fxcoreplug;
using fxhost::MemoryIStream;
using fxhost::MemoryOStream;
using fxtest::engineRuns;
using fxtest::StateBlob;
using Pairs = std::vector<std::pair<uint32_t, double>>;

constexpr uint32_t kMaxString = 16777216;

// Bank "k" with three modes (slots 0..2), bank "other" (slot 3); the custom
// slot is 4 and "(loaded)" becomes bank 2.
struct StatePlugin {
    StatePlugin()
        : table({{"k_0", fxtest::variantHex(0), ""},
                 {"k_1", fxtest::variantHex(1), ""},
                 {"k_2", fxtest::variantHex(2), ""},
                 {"other", fxtest::variantHex(3), ""}}),
          plugin(std::make_unique<FXCorePlugin>(host.clapHost(), table.records(), table.count())) {
        plugin->activate(48000, 1, 64);
    }
    FXCorePlugin& operator*() { return *plugin; }
    FXCorePlugin* operator->() { return plugin.get(); }

    fxhost::HostContext host;
    fxtest::ProgramTable table;
    std::unique_ptr<FXCorePlugin> plugin;
};

constexpr int kCustomSlot = 4;
constexpr int kLoadedBank = 2;
const std::string kCustomA = fxtest::variantHex(10);
const std::string kCustomB = fxtest::variantHex(11);

bool load(FXCorePlugin& p, const std::vector<uint8_t>& bytes, size_t maxPerCall = SIZE_MAX) {
    MemoryIStream in(bytes);
    in.maxPerCall = maxPerCall;
    return p.stateLoad(in.stream());
}

std::vector<uint8_t> save(FXCorePlugin& p) {
    MemoryOStream out;
    EXPECT_TRUE(p.stateSave(out.stream()));
    return out.bytes;
}

std::vector<double> values(const FXCorePlugin& p) {
    std::vector<double> v;
    for (const auto& row : ParameterStore::paramDefs()) v.push_back(p.paramValue(row.id));
    return v;
}

// Every row's default value, in row order.
std::vector<double> defaultValues() {
    std::vector<double> v;
    for (const auto& row : ParameterStore::paramDefs()) v.push_back(row.defaultValue);
    return v;
}

// Every row of the table, in row order, with the given values.
Pairs pairsOf(const std::vector<double>& v) {
    Pairs pairs;
    for (size_t i = 0; i < v.size(); ++i) pairs.emplace_back(ParameterStore::paramDefs()[i].id, v[i]);
    return pairs;
}

// A project unlike the defaults in every value: bank "k" in mode 2.
const std::vector<double> kProject = {0.1, 0.2, 0.3, 0.4, 0.6, 0.7, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, -3, 6};

void runOneBlock(FXCorePlugin& p) {
    fxhost::AudioBlock block(16);
    fxtest::runBlock(p, block, 16);
}

// Whether the next block applies the selection afresh, as a load asks: the
// engine, restarted from its presets, has then run that block only. Call it
// after a block has run, so that a count of 16 cannot come from the start.
bool nextBlockReapplies(FXCorePlugin& p) {
    runOneBlock(p);
    return p.engine().sampleCounter == 16;
}

// ---- Saving -------------------------------------------------------------

TEST(StateSave, AFreshPluginWritesTheDefaultsAndItsBankName) {
    FXCorePlugin p(nullptr); // the compiled-in table: one bank
    const std::string bank = p.programSelector().banks()[0].name;
    const auto expected = StateBlob::make(2, pairsOf(defaultValues()), "", "", bank);
    const auto bytes = save(p);
    EXPECT_EQ(bytes.size(), 240 + bank.size());
    EXPECT_EQ(bytes, expected.data());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FXC1");
    // The strings begin at 228: three empty lengths, then the bank's name.
    uint32_t bankLength = 0;
    std::memcpy(&bankLength, bytes.data() + 236, 4);
    EXPECT_EQ(bankLength, bank.size());
}

TEST(StateSave, ValuesAsStoredCustomProgramAndSelectedBank) {
    StatePlugin p;
    ASSERT_TRUE(fxtest::loadCustomProgram(*p, kCustomA, "my program"));
    p->parameters().set(kParamPot0, 0.8125);
    p->parameters().set(kParamProgram, 0.6); // saved as stored, not rounded; it rounds to bank 1
    auto v = values(*p);
    ASSERT_EQ(v[size_t(paramRow(kParamProgram))], 0.6);
    const auto expected = StateBlob::make(2, pairsOf(v), "my program", kCustomA, "other");
    EXPECT_EQ(save(*p), expected.data());

    FXCorePlugin none(nullptr, nullptr, 0); // no banks: an empty bank name
    EXPECT_EQ(save(none), StateBlob::make(2, pairsOf(defaultValues()), "", "", "").data());
}

TEST(StateSave, ShortWritesGiveTheSameBytes) {
    StatePlugin p;
    ASSERT_TRUE(fxtest::loadCustomProgram(*p, kCustomA, "c"));
    const auto whole = save(*p);
    for (size_t perCall : {1, 3, 7, 100}) {
        MemoryOStream out;
        out.maxPerCall = perCall;
        EXPECT_TRUE(p->stateSave(out.stream())) << perCall;
        EXPECT_EQ(out.bytes, whole) << perCall;
    }
}

// A write that takes nothing or reports an error ends the save at once; the
// bytes already taken stay in the stream.
TEST(StateSave, AFailingWriteEndsTheSave) {
    StatePlugin p;
    ASSERT_TRUE(fxtest::loadCustomProgram(*p, kCustomA, "c"));
    const auto whole = save(*p);
    struct Case {
        size_t capacity;
        int64_t result;
    };
    const Case cases[] = {{0, -1}, {0, 0}, {2, -1}, {12, 0}, {100, -1}, {228, 0}, {232, -1}, {whole.size() - 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Counts the failed writes: the save must stop at the first.
        struct Counting {
            MemoryOStream inner;
            int failures = 0;
            clap_ostream stream{this, [](const clap_ostream* s, const void* buffer, uint64_t size) {
                                    auto* self = static_cast<Counting*>(s->ctx);
                                    const int64_t n = self->inner.stream()->write(self->inner.stream(), buffer, size);
                                    if (n <= 0) ++self->failures;
                                    return n;
                                }};
        } out;
        out.inner.capacity = c.capacity;
        out.inner.failResult = c.result;
        out.inner.maxPerCall = 5;
        EXPECT_FALSE(p->stateSave(&out.stream));
        EXPECT_EQ(out.failures, 1);
        EXPECT_EQ(out.inner.bytes, std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.capacity)));
    }
}

// A stream that claims to have taken more than it was given is broken: the
// save stops instead of running past its buffer.
TEST(StateSave, AWriteClaimingMoreThanGivenFails) {
    FXCorePlugin p(nullptr);
    clap_ostream stream{nullptr, [](const clap_ostream*, const void*, uint64_t size) { return int64_t(size + 1); }};
    EXPECT_FALSE(p.stateSave(&stream));
    EXPECT_FALSE(p.stateSave(nullptr));
}

// ---- Loading --------------------------------------------------------------

TEST(StateLoad, RoundTripIntoAFreshPlugin) {
    StatePlugin a;
    ASSERT_TRUE(fxtest::loadCustomProgram(*a, kCustomA, "saved program"));
    for (size_t row = 0; row < kProject.size(); ++row)
        a->parameters().set(ParameterStore::paramDefs()[row].id, kProject[row]);
    a->parameters().set(kParamProgram, kLoadedBank);
    a->parameters().set(kParamMode, 0);
    const auto blob = save(*a);

    StatePlugin b;
    for (size_t perCall : {SIZE_MAX, size_t(1), size_t(5)}) {
        SCOPED_TRACE(perCall);
        ASSERT_TRUE(load(*b, blob, perCall));
        EXPECT_EQ(values(*b), values(*a));
        ASSERT_NE(b->programSelector().program(kCustomSlot), nullptr);
        EXPECT_EQ(b->programSelector().program(kCustomSlot)->words, a->programSelector().program(kCustomSlot)->words);
        EXPECT_EQ(b->programSelector().programName(kCustomSlot), "saved program");
        EXPECT_EQ(b->programSelector().customHex(), kCustomA);
        EXPECT_EQ(b->programSelector().bankName(kLoadedBank), "(loaded)");
        EXPECT_EQ(b->programSelector().banks().size(), 3u); // "(loaded)" once, however often loaded
        runOneBlock(*b);
        EXPECT_TRUE(engineRuns(*b, kCustomSlot));
        EXPECT_EQ(save(*b), blob);
    }
}

// Versions 0 and 1 have no bank name; a version above 2 is refused before
// anything changes.
TEST(StateLoad, Versions) {
    const Pairs pairs = {{kParamPot0, 0.25}, {kParamProgram, 0}};
    struct Case {
        uint32_t version;
        bool loads;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{0xFFFFFFFF, false}}) {
        SCOPED_TRACE(c.version);
        StatePlugin p;
        p->parameters().set(kParamProgram, 1);
        runOneBlock(*p); // takes the activation's request

        // Versions 0 and 1 end before the bank name: "other" is never read.
        // Nor is anything after the last field.
        auto blob = StateBlob::make(c.version, pairs, "", "", "other");
        blob.str("other");
        MemoryIStream in(blob.data());
        EXPECT_EQ(p->stateLoad(in.stream()), c.loads);
        if (c.loads) {
            EXPECT_EQ(p->paramValue(kParamPot0), 0.25);
            EXPECT_EQ(p->paramValue(kParamProgram), c.version >= 2 ? 1.0 : 0.0);
            EXPECT_EQ(in.position, blob.size() - 9); // nothing read past the last field
            EXPECT_TRUE(nextBlockReapplies(*p));
        } else {
            EXPECT_EQ(p->paramValue(kParamPot0), 0.5);
            EXPECT_EQ(p->paramValue(kParamProgram), 1.0);
            EXPECT_FALSE(nextBlockReapplies(*p));
            EXPECT_EQ(in.position, 8u); // magic and version only
        }
    }
}

TEST(StateLoad, Pairs) {
    struct Case {
        const char* what;
        Pairs pairs;
        Pairs expected; // ids and values afterwards
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"no pairs change nothing", {}, {{kParamPot0, 0.5}, {kParamInputTrim, 0.0}, {kParamEnable, 1.0}}},
        {"an unknown id is dropped, the pairs after it load",
         {{999, 0.9}, {kParamPot0 + 1, 0.9}},
         {{kParamPot0 + 1, 0.9}, {kParamPot0, 0.5}}},
        {"values are clamped to their row",
         {{kParamInputTrim, 30}, {kParamOutputTrim, -100}, {kParamMode, -1}, {kParamPot0, 1.0}},
         {{kParamInputTrim, 24}, {kParamOutputTrim, -24}, {kParamMode, 0}, {kParamPot0, 1.0}}},
        {"any order; of two pairs of one id the later wins",
         {{kParamOutputTrim, 3}, {kParamPot0, 0.1}, {kParamPot0, 0.7}},
         {{kParamOutputTrim, 3}, {kParamPot0, 0.7}}},
        {"a NaN is ignored: the value held stays, the pairs after it load",
         {{kParamPot0 + 2, nan}, {kParamPot0 + 3, 0.1}},
         {{kParamPot0 + 2, 0.5}, {kParamPot0 + 3, 0.1}}},
        {"a NaN after a pair of the same id leaves that pair's value",
         {{kParamOutputTrim, -9}, {kParamOutputTrim, -nan}},
         {{kParamOutputTrim, -9}}},
        {"infinities clamp",
         {{kParamInputTrim, INFINITY}, {kParamOutputTrim, -INFINITY}},
         {{kParamInputTrim, 24}, {kParamOutputTrim, -24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatePlugin p;
        EXPECT_TRUE(load(*p, StateBlob::make(2, c.pairs, "", "", "").data()));
        for (const auto& [id, value] : c.expected) EXPECT_EQ(p->paramValue(id), value) << id;
    }
}

// Loading a custom program selects "(loaded)" at mode 0; the pairs then put
// "Program" and "Mode" back, and the bank name decides last.
TEST(StateLoad, CustomProgramAndBankSelection) {
    struct Case {
        const char* what;
        double program, mode;
        std::string bank;
        double programAfter, modeAfter;
        int slot; // the program the next block runs
    };
    const Case cases[] = {
        {"the bank \"(loaded)\" by name", 0, 0, "(loaded)", kLoadedBank, 0, kCustomSlot},
        {"the pedal's bank by name, mode 2", 0, 2, "k", 0, 2, 2},
        {"the name wins over the pair", 0, 1, "other", 1, 1, 3},
        {"no bank of that name: the pair's bank", 1, 0, "gone", 1, 0, 3},
        {"no bank name (version 1 style)", 0, 1, "", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatePlugin p;
        const Pairs pairs = {{kParamProgram, c.program}, {kParamMode, c.mode}};
        ASSERT_TRUE(load(*p, StateBlob::make(2, pairs, "custom", kCustomA, c.bank).data()));
        EXPECT_EQ(p->programSelector().customName(), "custom");
        EXPECT_EQ(p->paramValue(kParamProgram), c.programAfter);
        EXPECT_EQ(p->paramValue(kParamMode), c.modeAfter);
        runOneBlock(*p);
        EXPECT_EQ(p->activeSlot(), c.slot);
        EXPECT_TRUE(engineRuns(*p, c.slot));
    }
}

// A project saved in MOD of the pedal's own bank while a custom program was
// held reopens in MOD: loading the custom program must not leave "Mode" at 0.
TEST(StateLoad, ModeSurvivesLoadingTheCustomProgram) {
    StatePlugin a;
    ASSERT_TRUE(fxtest::loadCustomProgram(*a, kCustomA, "held"));
    a->parameters().set(kParamProgram, 0); // the pedal's bank ...
    a->parameters().set(kParamMode, 2);    // ... in MOD
    runOneBlock(*a);
    ASSERT_TRUE(engineRuns(*a, 2));
    const auto blob = save(*a);

    StatePlugin b;
    runOneBlock(*b);
    ASSERT_TRUE(engineRuns(*b, 0));
    ASSERT_TRUE(load(*b, blob));
    EXPECT_EQ(b->paramValue(kParamMode), 2.0);
    EXPECT_EQ(b->paramValue(kParamProgram), 0.0);
    runOneBlock(*b);
    EXPECT_EQ(b->activeSlot(), 2);
    EXPECT_TRUE(engineRuns(*b, 2));
    ASSERT_NE(b->programSelector().program(kCustomSlot), nullptr); // and the custom program is held
    EXPECT_EQ(b->programSelector().customHex(), kCustomA);
}

// A custom HEX that does not load is ignored: the program held before, its
// texts and "(loaded)" stay, "Mode" keeps the pair's value, the rest of the
// load takes effect and the load succeeds.
TEST(StateLoad, ACustomHexThatFailsKeepsTheProgramHeld) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        StatePlugin p;
        if (held) {
            ASSERT_TRUE(fxtest::loadCustomProgram(*p, kCustomA, "held"));
        }
        const size_t banks = p->programSelector().banks().size();
        const auto* program = p->programSelector().program(kCustomSlot);
        runOneBlock(*p); // takes the requests made so far
        const Pairs pairs = {{kParamMode, 1}, {kParamPot0, 0.9}, {kParamProgram, 0}};
        ASSERT_TRUE(load(*p, StateBlob::make(2, pairs, "broken", fxtest::kBrokenHex, "other").data()));
        EXPECT_EQ(p->programSelector().program(kCustomSlot), program);
        EXPECT_EQ(p->programSelector().customName(), held ? "held" : "");
        EXPECT_EQ(p->programSelector().customHex(), held ? kCustomA : "");
        EXPECT_EQ(p->programSelector().banks().size(), banks);
        EXPECT_EQ(p->paramValue(kParamMode), 1.0);
        EXPECT_EQ(p->paramValue(kParamPot0), 0.9);
        EXPECT_EQ(p->paramValue(kParamProgram), 1.0); // "other" by name
        EXPECT_TRUE(nextBlockReapplies(*p));
        EXPECT_TRUE(engineRuns(*p, 3));
    }
}

// An empty custom HEX changes nothing of the custom program: the next save
// writes the one held again, under its own name.
TEST(StateLoad, AnEmptyCustomHexKeepsTheProgramHeld) {
    StatePlugin p;
    ASSERT_TRUE(fxtest::loadCustomProgram(*p, kCustomA, "held"));
    const auto* program = p->programSelector().program(kCustomSlot);
    ASSERT_TRUE(load(*p, StateBlob::make(2, {{kParamProgram, 0}}, "dropped name", "", "k").data()));
    EXPECT_EQ(p->programSelector().program(kCustomSlot), program);
    EXPECT_EQ(p->paramValue(kParamProgram), 0.0);

    StatePlugin fresh;
    ASSERT_TRUE(load(*fresh, save(*p)));
    EXPECT_EQ(fresh->programSelector().customName(), "held");
    EXPECT_EQ(fresh->programSelector().customHex(), kCustomA);
    EXPECT_EQ(fresh->paramValue(kParamProgram), 0.0);
}

// Two custom programs in turn: "(loaded)" is added once, the slot replaced.
TEST(StateLoad, ASecondCustomProgramReplacesTheFirst) {
    StatePlugin p;
    ASSERT_TRUE(load(*p, StateBlob::make(2, {}, "a", kCustomA, "(loaded)").data()));
    runOneBlock(*p);
    ASSERT_TRUE(engineRuns(*p, kCustomSlot));
    const auto wordsA = p->programSelector().program(kCustomSlot)->words;
    ASSERT_TRUE(load(*p, StateBlob::make(2, {}, "b", kCustomB, "(loaded)").data()));
    EXPECT_EQ(p->programSelector().banks().size(), 3u);
    EXPECT_NE(p->programSelector().program(kCustomSlot)->words, wordsA);
    runOneBlock(*p);
    EXPECT_TRUE(engineRuns(*p, kCustomSlot));
    EXPECT_EQ(p->programSelector().programName(kCustomSlot), "b");
}

// The next block after a load applies the selected program afresh, even
// when the selection is the one already running; the host is shown what it
// was shown, so nothing is asked of it.
TEST(StateLoad, TheNextBlockAppliesTheProgramAgain) {
    StatePlugin p;
    runOneBlock(*p);
    runOneBlock(*p);
    ASSERT_EQ(p->engine().sampleCounter, 32);
    ASSERT_TRUE(load(*p, StateBlob::make(2, {{kParamProgram, 0}, {kParamMode, 0}}, "", "", "k").data()));
    runOneBlock(*p);
    EXPECT_TRUE(engineRuns(*p, 0));
    EXPECT_EQ(p->engine().sampleCounter, 16); // started again from the presets
    runOneBlock(*p);
    EXPECT_EQ(p->engine().sampleCounter, 32);
    EXPECT_EQ(p.host.callbackRequests.load(), 0);
}

// ---- String lengths -----------------------------------------------------

TEST(StateLoad, StringLengthCap) {
    struct Case {
        const char* what;
        int field; // 0 name, 1 HEX, 2 bank name
        uint32_t length;
        bool loads;
    };
    const Case cases[] = {
        {"a name of exactly 16 MiB", 0, kMaxString, true},
        {"a name one byte longer", 0, kMaxString + 1, false},
        {"a bank name of exactly 16 MiB", 2, kMaxString, true},
        {"a bank name one byte longer", 2, kMaxString + 1, false},
        {"a HEX one byte longer", 1, kMaxString + 1, false},
        {"the largest length field", 1, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatePlugin p;
        StateBlob blob;
        blob.u32(fxtest::kStateMagic).u32(2).u32(1).u32(kParamPot0).f64(0.75);
        for (int field = 0; field < 3; ++field) {
            if (field == c.field) {
                blob.u32(c.length);
                if (c.length <= kMaxString + 1) blob.bytes(std::string(c.length, 'x'));
            } else {
                blob.str("");
            }
        }
        MemoryIStream in(blob.data());
        in.maxPerCall = 1 << 20;
        EXPECT_EQ(p->stateLoad(in.stream()), c.loads);
        EXPECT_EQ(p->paramValue(kParamPot0), c.loads ? 0.75 : 0.5); // a refused blob changes nothing
        if (!c.loads) {
            EXPECT_EQ(in.position, size_t(28 + 4 * c.field)); // nothing read past the length
        }
        EXPECT_EQ(p->programSelector().customName(), ""); // without a HEX the name is dropped
        EXPECT_EQ(p->paramValue(kParamProgram), 0.0);
    }
}

// ---- Loads that fail part way --------------------------------------------

// The save and load of the CLAP state extension, as a host calls them.
const clap_plugin_state* stateExtension(FXCorePlugin& p) {
    return static_cast<const clap_plugin_state*>(p.clapPlugin.get_extension(&p.clapPlugin, CLAP_EXT_STATE));
}

std::vector<uint8_t> clapSave(FXCorePlugin& p) {
    MemoryOStream out;
    EXPECT_TRUE(stateExtension(p)->save(&p.clapPlugin, out.stream()));
    return out.bytes;
}

bool clapLoad(FXCorePlugin& p, MemoryIStream& in) { return stateExtension(p)->load(&p.clapPlugin, in.stream()); }

// What a load may change besides the saved bytes: the custom program object,
// the banks and whether the next block applies the selection afresh (found
// out by running it, as the audio thread would).
struct Snapshot {
    std::vector<uint8_t> saved;
    const fxcore::FXCoreProgram* custom;
    size_t banks;
    bool reapplyRequested;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(FXCorePlugin& p) {
    return {clapSave(p), p.programSelector().program(kCustomSlot), p.programSelector().banks().size(),
            nextBlockReapplies(p)};
}

// The plug-in a failed load must leave alone: fresh, or holding a custom
// program with every value unlike the blob's.
enum class Before { Fresh, HoldingACustomProgram };

void prepare(FXCorePlugin& p, Before before) {
    if (before == Before::HoldingACustomProgram) {
        ASSERT_TRUE(fxtest::loadCustomProgram(p, kCustomA, "held")); // "(loaded)", mode 0
        for (const uint32_t id :
             {uint32_t(kParamPot0), kParamPot0 + 4, uint32_t(kParamInputTrim), uint32_t(kParamOutputTrim)})
            p.parameters().set(id, -1);
    }
    runOneBlock(p); // takes the requests made so far, as the audio thread would
}

// A project with a custom program of its own, bank "other" by name.
StateBlob projectBlob() {
    std::vector<double> project = kProject;
    project[size_t(paramRow(kParamProgram))] = 0;
    return StateBlob::make(2, pairsOf(project), "custom", kCustomB, "other");
}

// A blob cut at any byte, or whose stream reports an error there, is
// refused and changes nothing at all: the next save gives the same bytes,
// and the custom program and the banks are as they were, and the next block
// applies nothing afresh.
TEST(StateLoad, ABlobCutAnywhereChangesNothing) {
    const StateBlob blob = projectBlob();
    enum class Fault { End, Error, EndByteByByte };
    for (const Before before : {Before::Fresh, Before::HoldingACustomProgram}) {
        for (const Fault fault : {Fault::End, Fault::Error, Fault::EndByteByByte}) {
            for (size_t cut = 0; cut < blob.size(); ++cut) {
                // The cut at every byte; the other two faults at every byte of
                // the header, the pairs and the name and at some inside the HEX.
                if (fault != Fault::End && cut > 260 && cut % 97 != 0 && cut + 8 < blob.size()) continue;
                SCOPED_TRACE(testing::Message()
                             << "before " << int(before) << ", fault " << int(fault) << " at byte " << cut);
                StatePlugin p;
                prepare(*p, before);
                const Snapshot expected = snapshot(*p);

                MemoryIStream in(fault == Fault::Error ? blob.data() : blob.cut(cut));
                if (fault == Fault::Error) in.errorAt = cut;
                if (fault == Fault::EndByteByByte) in.maxPerCall = 1;
                ASSERT_FALSE(clapLoad(*p, in));
                ASSERT_EQ(snapshot(*p), expected);
            }
        }
    }
    // And the whole blob loads, so the cuts above are what made them fail.
    StatePlugin p;
    MemoryIStream in(blob.data());
    EXPECT_TRUE(clapLoad(*p, in));
    EXPECT_EQ(p->programSelector().customHex(), kCustomB);
}

// A blob with one bit flipped either loads (it still reads as a blob: then
// no value is out of its range or a NaN), or changes nothing at all. Every
// bit of a blob without a custom program; of one with a custom program,
// every bit outside its HEX text and every 13th bit inside it.
TEST(StateLoad, ABlobWithAFlippedBitLoadsOrChangesNothing) {
    struct Case {
        const char* what;
        StateBlob blob;
        size_t textBegin, textEnd; // the bytes where only every 13th bit is flipped
    };
    const StateBlob custom = projectBlob();
    const size_t hexBegin = 12 + 12 * 18 + 4 + 6 + 4;
    const Case cases[] = {
        {"no custom program", StateBlob::make(2, pairsOf(kProject), "name", "", "other"), 0, 0},
        {"a custom program", custom, hexBegin, hexBegin + kCustomB.size()},
    };
    for (const Case& c : cases) {
        for (const Before before : {Before::Fresh, Before::HoldingACustomProgram}) {
            int loaded = 0, refused = 0;
            for (size_t bit = 0; bit < 8 * c.blob.size(); ++bit) {
                const size_t byte = bit / 8;
                if (byte >= c.textBegin && byte < c.textEnd && bit % 13 != 0) continue;
                SCOPED_TRACE(testing::Message() << c.what << ", before " << int(before) << ", bit " << bit);
                StatePlugin p;
                prepare(*p, before);
                const Snapshot expected = snapshot(*p);

                std::vector<uint8_t> bytes = c.blob.data();
                bytes[byte] ^= uint8_t(1u << (bit % 8));
                MemoryIStream in(bytes);
                if (clapLoad(*p, in)) {
                    ++loaded;
                    for (const auto& [id, value] : StateBlob::pairsIn(clapSave(*p))) {
                        const ParamDef* def = ParameterStore::defFor(id);
                        ASSERT_TRUE(value >= def->minValue && value <= def->maxValue) << id << " " << value;
                    }
                } else {
                    ++refused;
                    ASSERT_EQ(snapshot(*p), expected);
                }
            }
            SCOPED_TRACE(c.what);
            EXPECT_GT(loaded, 100);
            EXPECT_GT(refused, 10);
        }
    }
}

TEST(StateLoad, BrokenStreams) {
    FXCorePlugin p(nullptr);
    EXPECT_FALSE(p.stateLoad(nullptr));
    clap_istream noRead{nullptr, nullptr};
    EXPECT_FALSE(p.stateLoad(&noRead));
    // A stream that claims to have given more than was asked.
    clap_istream tooMuch{nullptr, [](const clap_istream*, void*, uint64_t size) { return int64_t(size + 1); }};
    EXPECT_FALSE(p.stateLoad(&tooMuch));
    // A wrong magic changes nothing, and a magic cut short.
    auto wrongMagic = StateBlob::make(2, {{kParamPot0, 0.9}}, "", "", "");
    wrongMagic = StateBlob().u32(0x32435846).bytes(std::string(wrongMagic.data().begin() + 4, wrongMagic.data().end()));
    EXPECT_FALSE(load(p, wrongMagic.data()));
    EXPECT_EQ(p.paramValue(kParamPot0), 0.5);
    EXPECT_FALSE(load(p, {'F', 'X', 'C'}));
    EXPECT_FALSE(load(p, {}));
}

// ---- Through the CLAP extension --------------------------------------------

TEST(StateLoad, TheClapExtensionForwards) {
    StatePlugin a;
    ASSERT_TRUE(fxtest::loadCustomProgram(*a, kCustomA, "held"));
    const clap_plugin* plugin = &a->clapPlugin;
    const auto* state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    ASSERT_NE(state, nullptr);
    MemoryOStream out;
    out.maxPerCall = 3;
    ASSERT_TRUE(state->save(plugin, out.stream()));
    EXPECT_EQ(out.bytes, save(*a));

    StatePlugin b;
    MemoryIStream in(out.bytes);
    in.maxPerCall = 2;
    EXPECT_TRUE(state->load(&b->clapPlugin, in.stream()));
    EXPECT_EQ(b->programSelector().customHex(), kCustomA);
    MemoryIStream cut(std::vector<uint8_t>(out.bytes.begin(), out.bytes.begin() + 30));
    EXPECT_FALSE(state->load(&b->clapPlugin, cut.stream()));
}

} // namespace
