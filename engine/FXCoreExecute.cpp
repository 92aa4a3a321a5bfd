// The instruction interpreter: one sample (`run`) and one word (`step`).
//
// Words are decoded once, when the program is loaded: each operand field is
// turned into what the operation uses (a register-file index, a shifted or
// sign-extended constant, a delay offset). Executing a word is then a jump to
// its operation's handler, which does plain loads, arithmetic and stores.
// Sources are always read before a destination is written.

#include "FXCoreCore.h"

#include <array>
#include "FXCoreOperations.h"
#include "FXCoreSfrMap.h"

namespace fxcore {

namespace {

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoToMinus26 = 1.0 / 67108864.0;
constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
// Handler of each operation number: its position in kOperations, or the
// undefined-word handler.
constexpr auto kHandlerIndex = [] {
    std::array<uint8_t, 128> table{};
    table.fill(uint8_t(kOperationCount));
    for (int i = 0; i < kOperationCount; ++i) table[kOperations[i].number] = uint8_t(i);
    return table;
}();

// One eighth of a signed 16-bit value, rounded down, placed in the upper half.
inline int32_t eighthUpper(int32_t w16) { return constantValue(ConstantKind::Eighth, uint32_t(w16)); }

inline int32_t absSat(int32_t v) {
    return v == FXCoreCore::kIntMin ? FXCoreCore::kIntMax : (v < 0 ? -v : v);
}
inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Base-2 logarithm of |a| (a read as S.31) in S5.26; 0 gives INT_MIN.
inline int32_t log2S526(int32_t a) {
    const double x = std::fabs(double(a)) * kTwoToMinus31;
    const double y = x > 0.0 ? std::log2(x) * 67108864.0 + 0.5 : -2147483647.5;
    return FXCoreCore::sat32d(std::floor(y));
}

// 2 to the power a (read as S5.26), in S.31.
inline int32_t exp2S526(int32_t a) {
    return FXCoreCore::sat32d(FXCoreCore::jsRound(std::exp2(double(a) * kTwoToMinus26) * kTwoTo31));
}

// Register numbers index the register file directly: R0..R15, ACC32, FLAGS,
// then the memory registers from MREG0's number on.
static_assert(kRegMreg0 == FXCoreCore::kCoreRegisters + 2);

} // namespace

FXCoreCore::DecodedWord FXCoreCore::decode(uint32_t word) {
    DecodedWord d{};
    d.handler = kUndefinedHandler;
    if ((word & 0x01000000u) != 0) return d; // bit 24 set: undefined
    const unsigned op = word >> 25;
    if (kHandlerIndex[op] == kUndefinedHandler) return d;
    d.handler = kHandlerIndex[op];
    // Each operand field becomes what the handler uses.
    const Operation& operation = kOperations[d.handler];
    const FormInfo& form = formInfo(operation.form);
    for (int i = 0; i < form.operandCount; ++i) {
        const Field field = form.operands[i];
        const int32_t v = fieldValue(field, word);
        switch (field) {
        case Field::Ra: d.a = uint8_t(v); break;
        case Field::Rb: d.b = uint8_t(v); break;
        case Field::K16: d.k = constantValue(operation.constant, uint32_t(v)); break;
        case Field::Sh5:
        case Field::S6:
        case Field::Skip:
        case Field::Bit: d.k = v; break;
        case Field::Off15: d.offset = v; break;
        case Field::K8: d.k = int32_t(uint32_t(v) << 24); break;
        case Field::M7: d.k = kRegMreg0 + v; break; // the register file holds the memory registers from MREG0's number
        case Field::Lfo: d.k = SFR_LFO0_SIN + v; break;
        case Field::Window: d.k = kCrossfadeWindows[v]; break;
        case Field::Invert:
        case Field::Ramp:
        case Field::User: d.select = uint8_t(v); break;
        }
    }
    return d;
}

// Executes the decoded words from the first until the index reaches `end` or
// beyond; returns that index. code[end] must be the end marker. Dispatch is
// threaded: every handler ends with its own jump to the next word's handler,
// so the processor's branch predictor learns the program's sequence of
// operations. A and B name the word's register operands; each handler reads
// them before it writes.
int FXCoreCore::execute(const DecodedWord* code, int end) {
#define FXCORE_HANDLER_LABEL(name, number, form, constant) &&op_##name,
    static void* const kHandlers[] = {FXCORE_OPERATIONS(FXCORE_HANDLER_LABEL) &&op_undefined, &&op_end};
#undef FXCORE_HANDLER_LABEL
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == kEndHandler + 1);

    int32_t* const r = registerFile;
    const DecodedWord* d = code;
    // The delay pointer and memory stay put while a program runs; holding
    // them here spares every delay access two loads.
    int16_t* const memory = delayMem.get();
    const uint32_t pointer = uint32_t(delayPtr);
    const auto delayRead = [memory, pointer](int32_t offset) {
        return delayWordToS31(memory[(pointer + uint32_t(offset)) & kDelayMask]);
    };
    const auto delayWrite = [memory, pointer](int32_t offset, int32_t v) {
        memory[(pointer + uint32_t(offset)) & kDelayMask] = s31ToDelayWord(v);
    };
    const auto delayInterp = [&delayRead](int32_t offset, double frac) {
        return interpolate(delayRead(offset), delayRead(wrapAdd(offset, 1)), frac);
    };
#define A (r[d->a])
#define B (r[d->b])
// Ordinary words go on to the next word: at the end of the code stands an
// end marker, so they need no bounds test. Jumps may leave the code.
#define DISPATCH(advance)                 \
    do {                                  \
        d += (advance);                   \
        goto* kHandlers[d->handler];      \
    } while (0)
#define DISPATCH_JUMP(advance)                         \
    do {                                               \
        const int target = int(d - code) + (advance);  \
        if (target >= end) {                           \
            stopIndex = target;                        \
            goto done;                                 \
        }                                              \
        d = code + target;                             \
        goto* kHandlers[d->handler];                   \
    } while (0)

    int stopIndex = end;
    DISPATCH(0);

    op_ABS: acc32 = absSat(A); DISPATCH(1);
    op_CLRL: acc64 = 0; DISPATCH(1);
    op_ADDK: acc32 = wrapAdd(A, d->k); DISPATCH(1);
    op_ADD: acc32 = wrapAdd(A, B); DISPATCH(1);
    op_ADDS: acc32 = sat32(int64_t(A) + B); DISPATCH(1);
    op_ADDSH: acc32 = sat32(int64_t(A) + d->k); DISPATCH(1);
    op_SUB: acc32 = wrapSub(A, B); DISPATCH(1);
    op_SUBS: acc32 = sat32(int64_t(A) - B); DISPATCH(1);
    op_SHLK: acc32 = shl(A, d->k); DISPATCH(1);
    op_SHL: acc32 = shl(A, B & 31); DISPATCH(1);
    op_SHLSK: acc32 = satShiftLeft(A, d->k); DISPATCH(1);
    op_SHLS: acc32 = satShiftLeft(A, B & 31); DISPATCH(1);
    op_SHRK: acc32 = shrLogical(A, d->k); DISPATCH(1);
    op_SHR: acc32 = shrLogical(A, B & 31); DISPATCH(1);
    op_SARK: acc32 = A >> d->k; DISPATCH(1);
    op_SAR: acc32 = A >> (B & 31); DISPATCH(1);

    op_MACL: addToAcc64(mulFrac64(A, B)); DISPATCH(1);
    op_MACLH: addToAcc64(mulFrac64(A, d->k)); DISPATCH(1);
    op_MACLD: addToAcc64(mulFrac64(A, delayRead(d->offset))); DISPATCH(1);
    op_MACLKD: addToAcc64(mulFrac64(d->k, delayRead(d->offset))); DISPATCH(1);
    op_MACL8: addToAcc64(2 * int64_t(A) * int64_t(B >> 3)); DISPATCH(1);
    op_MACLH8: addToAcc64(2 * int64_t(A) * d->k); DISPATCH(1);
    op_MACLD8: addToAcc64(2 * int64_t(A) * eighthUpper(delayRead(d->offset) >> 16)); DISPATCH(1);
    op_MACLKD8: addToAcc64(2 * int64_t(d->k) * eighthUpper(delayRead(d->offset) >> 16)); DISPATCH(1);

    op_MUL: acc32 = mulS31(A, B); DISPATCH(1);
    op_MULH: acc32 = mulS31(A, d->k); DISPATCH(1);
    op_NEG: acc32 = negSat(A); DISPATCH(1);
    op_LOG2: acc32 = log2S526(A); DISPATCH(1);
    op_EXP2: acc32 = exp2S526(A); DISPATCH(1);

    op_MOV: r[d->a] = B; DISPATCH(1);
    op_LDM: r[d->a] = r[d->k]; DISPATCH(1);
    op_LDSF: r[d->a] = readSFR(d->k); DISPATCH(1);
    op_STM: r[d->k] = A; DISPATCH(1);
    op_STSF: writeSFR(d->k, A); DISPATCH(1);
    op_LDMX: r[d->a] = mreg[B & 127]; DISPATCH(1);

    op_LDLH: r[d->a] = int32_t(uint64_t(acc64) >> 32); DISPATCH(1);
    op_LDLL: r[d->a] = int32_t(uint32_t(uint64_t(acc64))); DISPATCH(1);
    op_STLH: acc64 = int64_t((uint64_t(uint32_t(A)) << 32) | (uint64_t(acc64) & 0xFFFFFFFFu)); DISPATCH(1);
    op_STLL: acc64 = int64_t((uint64_t(acc64) & 0xFFFFFFFF00000000u) | uint64_t(uint32_t(A))); DISPATCH(1);
    op_LDD: r[d->a] = delayRead(d->offset); DISPATCH(1);
    op_STD: delayWrite(d->offset, A); DISPATCH(1);
    op_LDDX: r[d->a] = delayRead(B); DISPATCH(1);
    op_STDX: delayWrite(A, B); DISPATCH(1);
    op_LDDA: r[d->a] = readDelayDirect(B); DISPATCH(1);
    op_STDA: writeDelayDirect(A, B); DISPATCH(1);
    op_LDL8: r[d->a] = sat32((acc64 >> 32) * 8); DISPATCH(1);
    op_LDHK: r[d->a] = d->k; DISPATCH(1);

    op_NOT: acc32 = ~A; DISPATCH(1);
    op_OR: acc32 = A | B; DISPATCH(1);
    op_ORK: acc32 = A | d->k; DISPATCH(1);
    op_AND: acc32 = A & B; DISPATCH(1);
    op_ANDK: acc32 = A & d->k; DISPATCH(1);
    op_XOR: acc32 = A ^ B; DISPATCH(1);
    op_XORK: acc32 = A ^ d->k; DISPATCH(1);

    // Conditional jumps branch in the host code too: their conditions (mode,
    // bypass, switch edges) hold for many samples, so the host's branch
    // predictor follows them and the words after a jump need not wait for it.
    op_JNN: if (A >= 0) DISPATCH_JUMP(1 + d->k); DISPATCH(1);
    op_JN: if (A < 0) DISPATCH_JUMP(1 + d->k); DISPATCH(1);
    op_JNZ: if (A != 0) DISPATCH_JUMP(1 + d->k); DISPATCH(1);
    op_JZ: if (A == 0) DISPATCH_JUMP(1 + d->k); DISPATCH(1);
    op_JSD: if ((A ^ acc32) < 0) DISPATCH_JUMP(1 + d->k); DISPATCH(1);
    op_JMP: DISPATCH_JUMP(1 + d->k);

    // All-pass pairs: the read half leaves the tap in R15, the write half
    // stores ACC32 and adds R15 back. The register forms negate their
    // coefficient in the read half; the constant forms do not.
    op_APRDK: {
        const int32_t tap = delayRead(d->offset);
        acc32 = sat32(int64_t(acc32) + mulS31(tap, d->k));
        creg[15] = tap;
        DISPATCH(1);
    }
    op_APWDK:
        delayWrite(d->offset, acc32);
        acc32 = sat32(int64_t(mulS31(d->k, acc32)) + creg[15]);
        DISPATCH(1);
    op_APRD: {
        const int32_t tap = delayRead(d->offset);
        acc32 = sat32(int64_t(acc32) + mulS31(tap, negSat(A)));
        creg[15] = tap;
        DISPATCH(1);
    }
    op_APWD:
        delayWrite(d->offset, acc32);
        acc32 = sat32(int64_t(mulS31(A, acc32)) + creg[15]);
        DISPATCH(1);
    op_APRX: {
        const int32_t tap = delayRead(B);
        acc32 = sat32(int64_t(acc32) + mulS31(tap, negSat(A)));
        creg[15] = tap;
        DISPATCH(1);
    }
    op_APWX:
        delayWrite(B, acc32);
        acc32 = sat32(int64_t(mulS31(A, acc32)) + creg[15]);
        DISPATCH(1);
    op_APRM: {
        const int32_t tap = r[d->k];
        acc32 = sat32(int64_t(acc32) + mulS31(tap, negSat(A)));
        creg[15] = tap;
        DISPATCH(1);
    }
    op_APWM: {
        const int32_t a = A; // read before the store, which may hit the same register
        const int32_t before = acc32;
        r[d->k] = before;
        acc32 = sat32(int64_t(mulS31(a, before)) + creg[15]);
        DISPATCH(1);
    }

    op_LFOTAP: {
        // Interpolated read swept by an LFO over 0 .. R15[30:16] samples.
        const int32_t v = d->select ? negSat(sfr[d->k]) : sfr[d->k];
        const double u = (double(v) + kTwoTo31) * kTwoToMinus32;
        const int32_t depth = (creg[15] >> 16) & 0x7FFF;
        const double pos = double(depth) * u;
        const double whole = std::floor(pos);
        acc32 = delayInterp(wrapAdd(d->offset, int32_t(whole)), pos - whole);
        DISPATCH(1);
    }
    op_XFTAP: {
        // Two read heads half a window apart, swept by a ramp, crossfaded so
        // that each is silent where its position wraps.
        const double window = double(d->k);
        const double phi = double(uint32_t(ramp[d->select])) * kTwoToMinus32;
        const double p1 = phi * window;
        const double w1 = std::floor(p1);
        const int32_t y1 = delayInterp(wrapAdd(d->offset, int32_t(w1)), p1 - w1);
        // p1 + window/2 lies in [window/2, 1.5 window): one subtraction is the
        // exact remainder modulo the window.
        double p2 = p1 + window * 0.5;
        if (p2 >= window) p2 -= window;
        const double w2 = std::floor(p2);
        const int32_t y2 = delayInterp(wrapAdd(d->offset, int32_t(w2)), p2 - w2);
        const double g = 1.0 - std::fabs(2.0 * phi - 1.0);
        acc32 = sat32(int64_t(mulS31(y1, toS31(g))) + mulS31(y2, toS31(1.0 - g)));
        DISPATCH(1);
    }
    op_SETU: userOut[d->select] = int32_t((uint32_t(A) >> d->k) & 1u); DISPATCH(1);
    op_FRTAP: {
        // Read at a 16.16 fractional offset, interpolated in integers.
        const int32_t whole = int32_t(uint32_t(A) >> 16);
        const int64_t frac = int64_t(A & 0xFFFF);
        const int32_t a = delayRead(wrapAdd(d->offset, whole));
        const int32_t b = delayRead(wrapAdd(d->offset, wrapAdd(whole, 1)));
        const int64_t diff = sat32(int64_t(b) - a);
        acc32 = sat32(int64_t(a) + ((diff * (frac << 16)) >> 32));
        DISPATCH(1);
    }
    op_undefined: DISPATCH(1); // an undefined word changes nothing
    op_end: goto done;

#undef DISPATCH_JUMP
#undef DISPATCH
#undef B
#undef A
done:
    return stopIndex;
}

void FXCoreCore::run(const float in[4]) {
    if (!programLoaded) return;
    delayPtr = (delayPtr - 1) & int32_t(kDelayMask);
    for (int k = 0; k < 4; ++k) {
        const int32_t v = in ? sat32d(jsRound(double(in[k]) * kTwoTo31)) : 0;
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
    execute(decoded, programLength);

    updateOverflow();
    publishDuty();
    sampleCounter = wrapAdd(sampleCounter, 1);
}

int FXCoreCore::step(int index) {
    // An index outside program memory names no word: nothing runs, and the
    // next index is the end of program memory, as after a jump past the end.
    if (uint32_t(index) >= uint32_t(kProgramWords)) return kProgramWords;
    // The word runs through the same handlers as in `run`, as a program of
    // one word: where it leaves the index is the next word to execute.
    const DecodedWord single[2] = {decode(program[index]), kEndMarker};
    return index + execute(single, 1);
}

} // namespace fxcore
