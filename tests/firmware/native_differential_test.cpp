// The embedded programs' native code against the interpreter: two cores, one
// running each path, get the same random inputs, pot moves, switch and tap
// presses at a few sample rates, and after every block their outputs, user
// duties and whole state must be equal, bit for bit.

#include "CoreStateDifferences.h"
#include "EmbeddedPrograms.h"
#include "FXCoreCore.h"
#include "FXCoreProgram.h"
#include "NativePrograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace fxcore {
namespace {

struct Twins {
    std::unique_ptr<FXCoreCore> interpreted = std::make_unique<FXCoreCore>();
    std::unique_ptr<FXCoreCore> native = std::make_unique<FXCoreCore>();
};

Twins twinsRunning(int mode, double sampleRate) {
    Twins t;
    FXCoreProgram program;
    EXPECT_TRUE(program.loadFromText(fxcoreplug::kEmbeddedPrograms[mode].hexText).ok);
    t.native->setNativePrograms(fxcoreplug::kNativePrograms, fxcoreplug::kNativeProgramCount);
    for (FXCoreCore* core : {t.interpreted.get(), t.native.get()}) {
        core->sampleRate = sampleRate;
        EXPECT_TRUE(program.applyTo(*core));
    }
    EXPECT_FALSE(t.interpreted->runsNative());
    EXPECT_TRUE(t.native->runsNative());
    return t;
}

// The stimulus of one block, drawn from the generator: its length, and at
// its start the moves of the pots and pins that a player makes.
class Player {
public:
    explicit Player(uint32_t seed) : rng_(seed) {}

    int blockLength() { return 1 + int(rng_() % 600); }

    void moveControls(FXCoreCore& a, FXCoreCore& b) {
        // Pots: now and then one knob jumps, or all move a little.
        if (rng_() % 4 == 0) pots_[rng_() % 6] = unit();
        if (rng_() % 8 == 0)
            for (float& p : pots_) p = std::fmin(1.0f, std::fmax(0.0f, p + 0.05f * (unit() - 0.5f)));
        // Switches SW0..SW4 and TAP: presses short and long, the footswitch
        // (SW4) more often than the others.
        uint32_t pins = a.pins;
        if (rng_() % 6 == 0) pins ^= 1u << 4;
        if (rng_() % 20 == 0) pins ^= 1u << (rng_() % 4);
        if (rng_() % 10 == 0) pins ^= 1u << 6;
        for (FXCoreCore* core : {&a, &b}) {
            core->setPots(pots_);
            core->pins = pins;
        }
    }

    // One stereo input sample: silence, noise of a random level (now and then
    // past full scale), or a tone; a NaN now and then.
    void input(float in[4]) {
        if (samplesLeft_-- <= 0) {
            kind_ = int(rng_() % 4);
            level_ = kind_ == 3 ? 1.5f : unit();
            samplesLeft_ = int(rng_() % 20000);
        }
        ++phase_;
        float v = 0.0f;
        if (kind_ == 1 || kind_ == 3) v = level_ * (2.0f * unit() - 1.0f);
        if (kind_ == 2) v = level_ * float(std::sin(0.05 * phase_));
        in[0] = v;
        in[1] = kind_ == 2 ? -v : v * 0.5f;
        in[2] = in[3] = 0.0f;
        if (rng_() % 50000 == 0) in[0] = std::nanf("");
    }

private:
    float unit() { return float(rng_() % 4097) / 4096.0f; }

    std::mt19937 rng_;
    float pots_[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};
    int kind_ = 0;
    float level_ = 0.0f;
    int samplesLeft_ = 0;
    long phase_ = 0;
};

struct DifferentialCase {
    int mode;
    double sampleRate;
};
void PrintTo(const DifferentialCase& c, std::ostream* os) { *os << "program " << c.mode << " at " << c.sampleRate; }

class NativeAgainstInterpreter : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(NativeAgainstInterpreter, OutputsDutiesAndStateStayEqualForEveryBlock) {
    const DifferentialCase c = GetParam();
    Twins t = twinsRunning(c.mode, c.sampleRate);
    FXCoreCore& a = *t.interpreted;
    FXCoreCore& b = *t.native;
    Player player(1000u + uint32_t(c.mode) * 7u + uint32_t(c.sampleRate));
    constexpr long kSamples = 300000;
    long done = 0;
    for (int block = 0; done < kSamples; ++block) {
        player.moveControls(a, b);
        const int n = player.blockLength();
        for (int i = 0; i < n; ++i) {
            float in[4];
            player.input(in);
            a.run(in);
            b.run(in);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(a.out[k], b.out[k]) << "output " << k << ", block " << block << ", sample " << i;
        }
        done += n;
        float dutyA[2], dutyB[2];
        a.readUserDuty(dutyA);
        b.readUserDuty(dutyB);
        ASSERT_EQ(dutyA[0], dutyB[0]) << "block " << block;
        ASSERT_EQ(dutyA[1], dutyB[1]) << "block " << block;
        ASSERT_EQ(stateDifferences(a, b), "") << "block " << block << " (" << done << " samples)";
    }
    EXPECT_TRUE(b.runsNative());
}

std::vector<DifferentialCase> differentialCases() {
    std::vector<DifferentialCase> cases;
    for (int mode = 0; mode < 3; ++mode)
        for (double rate : {44100.0, 48000.0, 96000.0}) cases.push_back({mode, rate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EmbeddedPrograms, NativeAgainstInterpreter, ::testing::ValuesIn(differentialCases()),
                         [](const ::testing::TestParamInfo<DifferentialCase>& info) {
                             return "Program" + std::to_string(info.param.mode) + "At" +
                                    std::to_string(int(info.param.sampleRate));
                         });

// Only a program with exactly an entry's words runs natively: one word
// changed, one word fewer, or no table, and the interpreter runs it.
TEST(NativePrograms, MatchedByContent) {
    FXCoreProgram program;
    ASSERT_TRUE(program.loadFromText(fxcoreplug::kEmbeddedPrograms[1].hexText).ok);
    FXCoreCore core;
    program.applyTo(core);
    EXPECT_FALSE(core.runsNative()) << "no table yet";
    core.setNativePrograms(fxcoreplug::kNativePrograms, fxcoreplug::kNativeProgramCount);
    EXPECT_TRUE(core.runsNative()) << "the table matches the program already loaded";

    std::vector<uint32_t> words = program.words;
    words[10] ^= 1u;
    core.setProgram(words.data(), words.size());
    EXPECT_FALSE(core.runsNative()) << "one word changed";
    core.setProgram(program.words.data(), program.words.size() - 1);
    EXPECT_FALSE(core.runsNative()) << "one word fewer";
    core.setProgram(program.words.data(), program.words.size());
    EXPECT_TRUE(core.runsNative());
    core.setProgram(nullptr, 0);
    EXPECT_FALSE(core.runsNative()) << "unloaded";
    core.setProgram(program.words.data(), program.words.size());
    core.setNativePrograms(nullptr, 0);
    EXPECT_FALSE(core.runsNative()) << "table withdrawn";
}

} // namespace
} // namespace fxcore
