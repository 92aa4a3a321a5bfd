// The instruction interpreter: one sample (`run`) and one word (`step`).
//
// Words are decoded once, when the program is loaded (FXCoreDecode.h).
// Executing a word is then a jump to its operation's handler, which calls
// the operation's effect (FXCoreEffects.h) on the word's operands. Sources
// are always read before a destination is written.

#include "FXCoreCore.h"

#include "FXCoreEffects.h"
#include "FXCoreOperations.h"
#include "FXCoreSfrMap.h"

#include <string_view>

namespace fxcore {

// Register numbers index the register file directly: R0..R15, ACC32, FLAGS,
// then the memory registers from MREG0's number on.
static_assert(kRegMreg0 == FXCoreCore::kCoreRegisters + 2);

// Executes the decoded words from the first until the index reaches `end` or
// beyond; returns that index. code[end] must be the end marker. Dispatch is
// threaded: every handler ends with its own jump to the next word's handler,
// so the processor's branch predictor learns the program's sequence of
// operations. A and B name the word's register operands; each handler reads
// them before it writes.
int FXCoreCore::execute(const DecodedWord* code, int end) {
    // The formatter would read the label address &&op_undefined as a logical and.
    // clang-format off
#define FXCORE_HANDLER_LABEL(name, number, form, constant) &&op_##name,
    static void* const kHandlers[] = {FXCORE_OPERATIONS(FXCORE_HANDLER_LABEL) &&op_undefined, &&op_end};
#undef FXCORE_HANDLER_LABEL
    // clang-format on
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == kEndHandler + 1);

    int32_t* const r = registerFile;
    const DecodedWord* d = code;
    // The delay pointer and memory stay put while a program runs; holding
    // them here spares every delay access two loads.
    const effects::DelayView delay = effects::delayOf(*this);
// Ordinary words go on to the next word: at the end of the code stands an
// end marker, so they need no bounds test. Jumps may leave the code.
#define DISPATCH(advance)                                                                                              \
    do {                                                                                                               \
        d += (advance);                                                                                                \
        goto* kHandlers[d->handler];                                                                                   \
    } while (0)
#define DISPATCH_JUMP(advance)                                                                                         \
    do {                                                                                                               \
        const int target = int(d - code) + (advance);                                                                  \
        if (target >= end) {                                                                                           \
            stopIndex = target;                                                                                        \
            goto done;                                                                                                 \
        }                                                                                                              \
        d = code + target;                                                                                             \
        goto* kHandlers[d->handler];                                                                                   \
    } while (0)

    int stopIndex = end;
    DISPATCH(0);

    // The operands of the word at d, as the effect rows name them
    // (FXCORE_EFFECT_OPERANDS in FXCoreEffects.h).
#define A (r[d->a])
#define B (r[d->b])
#define RA (r[d->a])
#define M (r[d->k])
#define MW (r[d->k])
#define K (d->k)
#define SEL (d->select)
#define OFF (d->offset)
#define ACC acc32
#define ACC64 acc64
#define R15 creg[15]
#define DELAY delay
#define CORE (*this)
    // Each operand of FXCORE_EFFECT_OPERANDS has its definition above: the
    // name, expanded, is no longer the name.
#define FXCORE_STRINGIFY(text) #text
#define FXCORE_EXPANDED(name) FXCORE_STRINGIFY(name)
#define FXCORE_OPERAND_DEFINED(name, meaning)                                                                          \
    static_assert(std::string_view(#name) != FXCORE_EXPANDED(name), "the interpreter does not define operand " #name);
    FXCORE_EFFECT_OPERANDS(FXCORE_OPERAND_DEFINED)
#undef FXCORE_OPERAND_DEFINED
#undef FXCORE_EXPANDED
#undef FXCORE_STRINGIFY
#define FXCORE_EFFECT_HANDLER(name, call)                                                                              \
    op_##name : effects::call;                                                                                         \
    DISPATCH(1);
    FXCORE_EFFECTS(FXCORE_EFFECT_HANDLER)
#undef FXCORE_EFFECT_HANDLER

    // Conditional jumps branch in the host code too: their conditions (mode,
    // bypass, switch edges) hold for many samples, so the host's branch
    // predictor follows them and the words after a jump need not wait for it.
#define FXCORE_JUMP_HANDLER(name, condition)                                                                           \
    op_##name : if (effects::condition) DISPATCH_JUMP(1 + d->k);                                                       \
    DISPATCH(1);
    FXCORE_JUMPS(FXCORE_JUMP_HANDLER)
#undef FXCORE_JUMP_HANDLER
#include "FXCoreEffectOperandsEnd.h"

op_undefined:
    DISPATCH(1); // an undefined word changes nothing
op_end:
    goto done;

#undef DISPATCH_JUMP
#undef DISPATCH
done:
    return stopIndex;
}

void FXCoreCore::run(const float in[4]) {
    if (!programLoaded) return;
    delayPtr = (delayPtr - 1) & int32_t(kDelayMask);
    for (int k = 0; k < 4; ++k) {
        const int32_t v = in ? sat32d(jsRound(double(in[k]) * effects::kTwoTo31)) : 0;
        lastIn[k] = v;
        sfr[SFR_IN0 + k] = v;
    }
    updatePots();
    updateLFOs();
    updateSwitches();
    updateTapTempo();
    sfr[SFR_NOISE] = int32_t(nextNoise());
    sfr[SFR_SAMPLE_COUNT] = sampleCounter;
    flags = int32_t((overflowFlags & 0xFFFFu) | (uint32_t(tapFlags) & 0xFFFFu));

    // Every word moves pc forward by at least one, so a sample executes at
    // most programLength words; a jump past the end ends the sample.
    if (nativeExecute)
        nativeExecute(*this);
    else
        execute(decoded, programLength);

    updateOverflow();
    publishDuty();
    sampleCounter = effects::wrapAdd(sampleCounter, 1);
}

int FXCoreCore::step(int index) {
    // An index outside program memory names no word: nothing runs, and the
    // next index is the end of program memory, as after a jump past the end.
    if (uint32_t(index) >= uint32_t(kProgramWords)) return kProgramWords;
    // The word runs through the same handlers as in `run`, as a program of
    // one word: where it leaves the index is the next word to execute.
    const DecodedWord single[2] = {decodeWord(program[index]), kEndMarker};
    // A word put into program memory after the program was loaded may read an
    // LFO output that `run` does not keep current: it reads what the chip
    // holds all the same.
    storeLfoOutputs(lfoOutputsRead(single[0]) & ~lfoReadMask);
    return index + execute(single, 1);
}

} // namespace fxcore
