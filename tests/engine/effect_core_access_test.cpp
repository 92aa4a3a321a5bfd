// The rule native code relies on (FXCoreEffects.h): no effect reaches R0..R15,
// ACC32, FLAGS or ACC64 through the core. Native code holds them in locals
// for the whole sample, and the core's copies are stale meanwhile: so every
// effect row, called as the generated code calls it, must give the same
// results whatever those copies hold, and must leave them alone. Checked for
// every operation with random words on random state.

#include "CoreStateDifferences.h"
#include "EngineTestSupport.h"
#include "FXCoreDecode.h"
#include "FXCoreEffects.h"

#include <cstring>
#include <random>

namespace fxcore::test {
namespace {

constexpr int kLocalSlots = kRegMreg0; // R0..R15, ACC32, FLAGS

// What native code holds in locals, and the core it passes as CORE.
struct NativeFrame {
    int32_t locals[kLocalSlots];
    int64_t acc64;
    FXCoreCore& core;

    // A register-file slot as native code reaches it: the core registers in
    // locals, the memory registers in the core.
    int32_t& slot(unsigned n) { return n < unsigned(kLocalSlots) ? locals[n] : core.registerFile[n]; }
};

// Runs the word's effect with the operands the translator gives it; a
// jump's condition is the result (false for every other word).
bool callAsNativeCode(const DecodedWord& d, NativeFrame& f) {
    const effects::DelayView delay = effects::delayOf(f.core);
#define A (f.slot(d.a))
#define B (f.slot(d.b))
#define RA (f.slot(d.a))
#define M (f.slot(unsigned(d.k)))
#define MW (f.slot(unsigned(d.k)))
#define K (d.k)
#define SEL (d.select)
#define OFF (d.offset)
#define ACC (f.locals[kRegAcc32])
#define ACC64 (f.acc64)
#define R15 (f.locals[15])
#define DELAY delay
#define CORE (f.core)
#define FXCORE_NATIVE_EFFECT(name, call)                                                                               \
    case name:                                                                                                         \
        effects::call;                                                                                                 \
        return false;
#define FXCORE_NATIVE_JUMP(name, condition)                                                                            \
    case name: return effects::condition;
    switch (kOperations[d.handler].number) {
        FXCORE_EFFECTS(FXCORE_NATIVE_EFFECT)
        FXCORE_JUMPS(FXCORE_NATIVE_JUMP)
    }
#undef FXCORE_NATIVE_JUMP
#undef FXCORE_NATIVE_EFFECT
#include "FXCoreEffectOperandsEnd.h"
    return false;
}

// Random registers, SFRs, ramps, user outputs and delay pointer; the delay
// memory is the caller's.
void fillRandom(FXCoreCore& core, std::mt19937& rng) {
    for (int32_t& v : core.registerFile) v = int32_t(rng());
    core.acc64 = int64_t((uint64_t(rng()) << 32) | rng());
    for (int32_t& v : core.sfr) v = int32_t(rng());
    for (int32_t& v : core.ramp) v = int32_t(rng());
    for (int32_t& v : core.userOut) v = int32_t(rng() & 1);
    core.delayPtr = int32_t(rng() & FXCoreCore::kDelayMask);
    core.sampleCounter = int32_t(rng());
}

TEST(EffectCoreAccess, NoEffectReachesTheLocalRegistersThroughTheCore) {
    auto current = std::make_unique<FXCoreCore>(); // its copies agree with the locals
    auto stale = std::make_unique<FXCoreCore>();   // its copies hold other values
    std::mt19937 delayRng(99);
    for (int i = 0; i < FXCoreCore::kDelayWords; ++i) current->delayMem[i] = int16_t(delayRng());

    for (const Operation& op : kOperations) {
        for (unsigned round = 0; round < 24; ++round) {
            std::mt19937 rng(op.number * 1000u + round);
            const DecodedWord d = decodeWord(opWord(op.number) | (rng() & 0x00FFFFFFu));
            SCOPED_TRACE(::testing::Message() << op.name << ", round " << round);

            std::mt19937 same(rng());
            std::mt19937 sameAgain = same;
            fillRandom(*current, same);
            fillRandom(*stale, sameAgain);
            std::memcpy(stale->delayMem.get(), current->delayMem.get(), sizeof(int16_t) * FXCoreCore::kDelayWords);
            NativeFrame onCurrent{{}, current->acc64, *current};
            std::memcpy(onCurrent.locals, current->registerFile, sizeof onCurrent.locals);
            NativeFrame onStale = {{}, onCurrent.acc64, *stale};
            std::memcpy(onStale.locals, onCurrent.locals, sizeof onStale.locals);
            for (int i = 0; i < kLocalSlots; ++i) stale->registerFile[i] = int32_t(rng());
            stale->acc64 = int64_t((uint64_t(rng()) << 32) | rng());
            int32_t staleCopies[kLocalSlots];
            std::memcpy(staleCopies, stale->registerFile, sizeof staleCopies);
            const int64_t staleAcc64 = stale->acc64;

            const bool jumpsOnCurrent = callAsNativeCode(d, onCurrent);
            const bool jumpsOnStale = callAsNativeCode(d, onStale);

            EXPECT_EQ(jumpsOnStale, jumpsOnCurrent);
            for (int i = 0; i < kLocalSlots; ++i) EXPECT_EQ(onStale.locals[i], onCurrent.locals[i]) << "slot " << i;
            EXPECT_EQ(onStale.acc64, onCurrent.acc64);
            // The stale copies are untouched; with them put right, the cores agree.
            for (int i = 0; i < kLocalSlots; ++i) EXPECT_EQ(stale->registerFile[i], staleCopies[i]) << "slot " << i;
            EXPECT_EQ(stale->acc64, staleAcc64);
            std::memcpy(stale->registerFile, current->registerFile, sizeof staleCopies);
            stale->acc64 = current->acc64;
            EXPECT_EQ(stateDifferences(*current, *stale), "");
        }
    }
}

} // namespace
} // namespace fxcore::test
