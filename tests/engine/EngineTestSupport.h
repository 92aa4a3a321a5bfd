#pragma once

// Shared pieces of the engine tests: a fixture that owns one core, the words
// of the few instructions that many tests need (InstructionWords.h), and a
// snapshot of the core's architectural state that reports which fields
// differ.

#include "FXCoreCore.h"
#include "FXCoreOperations.h"
#include "FXCoreSfrMap.h"
#include "InstructionWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace fxcore::test {

inline constexpr int32_t kIntMin = FXCoreCore::kIntMin;
inline constexpr int32_t kIntMax = FXCoreCore::kIntMax;
inline constexpr int64_t kInt64Min = FXCoreCore::kInt64Min;
inline constexpr int64_t kInt64Max = FXCoreCore::kInt64Max;

// The S.31 value of a 16-bit delay word.
constexpr int32_t wordValue(int16_t w) { return int32_t(uint32_t(uint16_t(w)) << 16); }

// The register with number 0..31, mapped independently of the engine's own
// accessor so that a fault there cannot hide behind the tests' set-up.
int32_t& regOf(FXCoreCore& core, unsigned n);

// Architectural state that instructions and samples may change.
struct Snapshot {
    int32_t creg[16];
    int32_t acc32;
    int32_t flags;
    int32_t mreg[128];
    int32_t sfr[49];
    int64_t acc64;
    int32_t userOut[2];
    int32_t out[4];
    int32_t delayPtr;
    int32_t sampleCounter;
    uint32_t noiseState;
    std::vector<int16_t> delay;

    static Snapshot of(const FXCoreCore& core);
    int32_t& reg(unsigned n);
};

// Names and values of the fields that differ, or "" when none does.
std::string differences(const Snapshot& expected, const Snapshot& actual);

// Bits 23..0 of a word that an operation of this form does not read.
uint32_t ignoredBits(OperandForm form);

// One instruction on a prepared core: `setup` sets the operands, `expect`
// turns the state before the step into the state expected after it.
struct InstructionCase {
    const char* label;
    uint32_t word;
    std::function<void(FXCoreCore&)> setup;
    std::function<void(Snapshot&)> expect;
    int next = 1; // what step(0) returns
};

// Runs the case on a core whose registers, memory registers, accumulators and
// delay memory hold distinct non-zero values, once as given and once with
// every bit that the operation ignores set; both must give the expected
// state and return value.
void checkInstruction(const InstructionCase& c);

// checkInstruction for each case of a table.
void checkInstructions(std::initializer_list<InstructionCase> cases);

// The delay pointer that fillDistinct sets: offsets in the cases count from it.
inline constexpr int32_t kFilledDelayPtr = 0x1234;

// Fills the core's state as checkInstruction does before `setup`.
void fillDistinct(FXCoreCore& core);

// A core on the heap (it is large) with helpers to load and run programs.
class CoreTest : public ::testing::Test {
protected:
    std::unique_ptr<FXCoreCore> holder = std::make_unique<FXCoreCore>();
    FXCoreCore& core = *holder;

    void load(std::initializer_list<uint32_t> words) {
        const std::vector<uint32_t> v(words);
        ASSERT_TRUE(core.setProgram(v.data(), v.size()));
    }
    void load(const std::vector<uint32_t>& words) { ASSERT_TRUE(core.setProgram(words.data(), words.size())); }

    void runSamples(int n, const float* in = nullptr) {
        for (int i = 0; i < n; ++i) core.run(in);
    }

    // Presets with the engine's default timings (whose values the lifecycle
    // tests check) and everything else zero.
    static FXCoreCore::Presets defaultTimingPresets() {
        FXCoreCore::Presets p{};
        FXCoreCore::setDefaultTimings(p);
        return p;
    }
};

} // namespace fxcore::test
