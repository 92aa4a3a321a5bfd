// A value that is not a number is ignored wherever a value enters the
// plug-in (host events in a block and in the flush, the saved state, the
// panel's calls): the parameter keeps its value. Infinities clamp to the
// range like any value outside it. Checked through the CLAP interface: the
// host never reads, sees as text, gets sent or saves a NaN.
#include "PluginTestSupport.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace fxcoreplug;
using fxhost::AudioBlock;
using fxhost::InputEvents;
using fxhost::OutputEvents;
using fxtest::HostedPlugin;
using Changes = std::vector<OutputEvents::ParamChange>;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Route {
    const char* name;
    void (*write)(HostedPlugin& p, uint32_t id, double value);
    bool queuesForTheHost; // a panel edit: the value also goes to the host
};

const Route kRoutes[] = {
    {"event in a block",
     [](HostedPlugin& p, uint32_t id, double value) {
         InputEvents in;
         in.paramValue(3, id, value);
         OutputEvents out;
         AudioBlock block(8);
         p->process(block.process(8, in.list(), out.list()));
         EXPECT_TRUE(out.events().empty());
     },
     false},
    {"event in the flush",
     [](HostedPlugin& p, uint32_t id, double value) {
         InputEvents in;
         in.paramValue(0, id, value);
         OutputEvents out;
         ASSERT_TRUE(p->flush(in.list(), out.list()));
         EXPECT_TRUE(out.events().empty());
     },
     false},
    {"saved state",
     [](HostedPlugin& p, uint32_t id, double value) {
         fxhost::MemoryIStream in(fxtest::StateBlob::make(2, {{id, value}}, "", "", "").data());
         EXPECT_TRUE(p->loadState(in)); // the blob is whole: it loads, that value aside
     },
     false},
    {"panel, normalised",
     [](HostedPlugin& p, uint32_t id, double value) { p.object->panelEditSetNormalized(id, value); }, true},
    {"panel, plain value", [](HostedPlugin& p, uint32_t id, double value) { p.object->panelEditSetValue(id, value); },
     true},
};

TEST(NanValues, IgnoredOnEveryRoadInfinitiesClamp) {
    struct Param {
        uint32_t id;
        double start; // set before, not the default
        double min, max;
    };
    const Param params[] = {
        {kParamPot0, 0.25, 0, 1}, {kParamInputTrim, -6, -24, 24}, {kParamSw0 + 1, 1, 0, 1}, {kParamMode, 1, 0, 7}};
    struct Written {
        double value;
        int expected; // 0 the start value, -1 the minimum, 1 the maximum
    };
    const Written writes[] = {{kNan, 0}, {-kNan, 0}, {kInf, 1}, {-kInf, -1}};

    for (const Route& route : kRoutes) {
        for (const Param& param : params) {
            for (const Written& w : writes) {
                SCOPED_TRACE(testing::Message() << route.name << ", id " << param.id << ", " << w.value);
                HostedPlugin p({{"probe", fxtest::probeHex(), ""}});
                ASSERT_TRUE(p->activate(48000, 1, 64));
                InputEvents start;
                start.paramValue(0, param.id, param.start);
                ASSERT_TRUE(p->flush(start.list(), nullptr));

                route.write(p, param.id, w.value);

                const double expected = w.expected == 0 ? param.start : w.expected < 0 ? param.min : param.max;
                const std::optional<double> value = p->paramValue(param.id);
                ASSERT_TRUE(value);
                EXPECT_EQ(*value, expected);
                const std::string text = p->valueToText(param.id, *value).value_or("<none>");
                EXPECT_EQ(text.find("nan"), std::string::npos) << text;
                EXPECT_EQ(text.find("inf"), std::string::npos) << text;

                const auto saved = fxtest::StateBlob::pairsIn(fxtest::savedState(*p.instance));
                ASSERT_EQ(saved.size(), 18u);
                for (const auto& [id, v] : saved) {
                    EXPECT_FALSE(std::isnan(v)) << id;
                    if (id == param.id) {
                        EXPECT_EQ(v, expected);
                    }
                }

                // What a panel edit sends the host: nothing for a NaN, the
                // clamped end for an infinity.
                OutputEvents sent;
                ASSERT_TRUE(p->flush(nullptr, sent.list()));
                const bool sends = route.queuesForTheHost && w.expected != 0;
                const Changes wanted = sends ? Changes{{param.id, expected}} : Changes{};
                EXPECT_EQ(sent.paramChanges(), wanted);
            }
        }
    }
}

// The sound keeps flowing after a NaN trim: the gain stays what it was.
TEST(NanValues, ATrimThatIsNotANumberLeavesTheGain) {
    HostedPlugin p({{"probe", fxtest::probeHex(), ""}});
    ASSERT_TRUE(p->activate(48000, 1, 64));
    InputEvents in;
    in.paramValue(0, kParamMonitor, 1).paramValue(0, kParamOutputTrim, -20).paramValue(2, kParamOutputTrim, kNan);
    AudioBlock block(4);
    block.input(0).assign(4, 0.5f);
    p->process(block.process(4, in.list(), nullptr));
    for (float s : block.output(0)) EXPECT_EQ(s, 0.5f * float(std::pow(10.0, -1.0))); // OUT2 = IN0 at -20 dB
}

} // namespace
