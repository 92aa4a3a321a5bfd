// The parameter store on its own: defaults, the clamp rule and the NaN rule
// on every write through an id, ids the table lacks, and the value texts of
// the parameters whose text is their value's.
#include "EmbeddedPrograms.h"
#include "ParameterStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

namespace {

using namespace fxcoreplug;

// Each value is one lock-free atomic double, so a reader on either thread
// sees a value some writer stored, never a torn one.
static_assert(std::atomic<double>::is_always_lock_free);

TEST(ParameterStore, StartsAtTheDefaults) {
    ParameterStore store;
    const std::vector<ParamDef>& defs = ParameterStore::paramDefs();
    ASSERT_EQ(defs.size(), size_t(kParamCount));
    for (int row = 0; row < kParamCount; ++row) {
        EXPECT_EQ(store.rowValue(row), defs[size_t(row)].defaultValue) << defs[size_t(row)].name;
        EXPECT_EQ(store.value(defs[size_t(row)].id), defs[size_t(row)].defaultValue);
    }
    EXPECT_EQ(ParameterStore::defFor(kParamProgram)->maxValue, double(kEmbeddedProgramCount));
}

TEST(ParameterStore, EveryWriteThroughAnIdClamps) {
    struct Case {
        uint32_t id;
        double written;
        std::optional<double> stored; // nothing: the write is ignored
        double after;
    };
    const Case cases[] = {
        {kParamInputTrim, 30, 24, 24}, {kParamInputTrim, -INFINITY, -24, -24},
        {kParamMode, -1, 0, 0},        {kParamMode, 3.5, 3.5, 3.5},
        {kParamPot0, 1, 1, 1},         {kParamPot0, NAN, std::nullopt, 0.5}, // keeps its value
        {999, 1, std::nullopt, 0},     {kParamOutputTrim, -30, -24, -24},
        {kParamMode, 7.5, 7, 7},       {kParamPot0, 1.5, 1, 1},
        {kParamSw0, -0.2, 0, 0},       {kParamProgram, 9, 3, 3}, // three compiled-in programs
        {kParamPot0, INFINITY, 1, 1},
    };
    for (const Case& c : cases) {
        ParameterStore store;
        EXPECT_EQ(store.set(c.id, c.written), c.stored) << c.id << " " << c.written;
        EXPECT_EQ(store.value(c.id), c.after) << c.id << " " << c.written;
    }
    ParameterStore store;
    EXPECT_EQ(store.find(999), std::nullopt);
    EXPECT_EQ(store.find(kParamPot0), 0.5);
    EXPECT_EQ(ParameterStore::defFor(999), nullptr);
}

TEST(ParameterStore, ValueTexts) {
    struct Case {
        uint32_t id;
        double value;
        const char* text; // null: no text
    };
    const Case cases[] = {
        {100, 0.5, "0.500"},   {105, 2.0, "2.000"}, // the value given is not clamped
        {200, 0.5, "pressed"}, {204, 0.49, "released"},     {301, 1.0, "pressed"},     {300, 0.5, "engaged"},
        {300, 0.0, "off"},     {401, 1.0, "OUT2 / OUT3"},   {401, 0.0, "OUT0 / OUT1"}, {500, -3, "-3.0 dB"},
        {501, 24, "24.0 dB"},  {kParamProgram, 0, nullptr}, {kParamMode, 0, nullptr},  {999, 1, nullptr},
        {401, 0.5, "OUT2 / OUT3"}, {401, 0.2, "OUT0 / OUT1"}, {501, 12.25, "12.2 dB"},
    };
    for (const Case& c : cases) {
        char buffer[64] = "untouched";
        const bool made = ParameterStore::valueToText(c.id, c.value, buffer, sizeof(buffer));
        EXPECT_EQ(made, c.text != nullptr) << c.id;
        EXPECT_STREQ(buffer, c.text ? c.text : "untouched") << c.id;
    }
    char small[4];
    EXPECT_TRUE(ParameterStore::valueToText(500, -3, small, sizeof(small)));
    EXPECT_STREQ(small, "-3.");
}

TEST(ParameterStore, TextToValue) {
    struct Case {
        uint32_t id;
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {200, "pressed", 1.0},
        {300, "engaged", 1.0},
        {301, "button on", 1.0},
        {200, "released", 0.0},
        {204, "released", 0.0},
        {200, "off", 0.0},
        {300, "off", 0.0},
        {301, "turn on", 1.0},
        {200, "ON", 0.0},
        {200, "1", 0.0},
        {500, "-3.0 dB", -3.0},
        {500, "  7.5", 7.5},
        {500, "99", 99.0}, // not clamped
        {500, "-inf dB", -INFINITY},
        {100, " 0.25", 0.25},
        {100, "0.250", 0.25},
        {100, "", std::nullopt},
        {100, "abc", std::nullopt},
        {402, "1: x_1", 1.0},
        {999, "2.5", 2.5},
        {401, "OUT2 / OUT3", std::nullopt},
        {500, "nan", std::nullopt}, // not a number: no value for the host to send back
        {501, "-NAN dB", std::nullopt},
        {999, "nan(1)", std::nullopt},
        {kParamProgram, "0", std::nullopt},
    };
    for (const Case& c : cases) {
        double out = -42.0;
        const bool read = ParameterStore::textToValue(c.id, c.text, &out);
        EXPECT_EQ(read, c.value.has_value()) << c.id << " " << c.text;
        EXPECT_EQ(out, c.value.value_or(-42.0)) << c.id << " " << c.text;
    }
    double out = 0.0;
    EXPECT_FALSE(ParameterStore::textToValue(200, nullptr, &out));
}

} // namespace
