#pragma once

// What every operation does, written once: one small inline function per
// operation, taking the values it reads and the places it writes. The
// interpreter calls them with the operands of a decoded word; the native
// programs, generated at build time from the embedded images, call the same
// functions with every operand folded in and the registers held in locals.
//
// FXCORE_EFFECTS lists, for every operation, how a word calls its effect, in
// terms of the word's operands; FXCORE_JUMPS does the same for the jumps,
// whose effect is a condition. A row's call names its effect and, as its
// arguments, only names of FXCORE_EFFECT_OPERANDS (below, with what each
// stands for: A, B, RA, M, MW, K, SEL, OFF, ACC, ACC64, R15, DELAY, CORE).
// That list is the one both callers use: the interpreter (FXCoreExecute.cpp)
// defines each name over the decoded word, and checks that it defines them
// all; the translator (tools/translate) folds each into the generated call,
// and refuses a name it does not know. A row that names anything else does
// not compile here. A caller ends its operand macros with
// FXCoreEffectOperandsEnd.h. Every source is passed by value, so it is read
// before any destination is written, as the chip does.
//
// The rule native code relies on: no effect reaches R0..R15, ACC32, FLAGS or
// ACC64 through the core (the CORE operand: core.creg, core.acc32,
// core.flags, core.registerFile[0..17], core.acc64). It reaches them only
// through their own operands (A, B, RA, ACC, R15, ACC64), because native code
// holds them in locals for the whole sample and stores them back into the
// core only at its end: through the core, an effect would read stale values
// and its writes would be overwritten. CORE is for what stays in the core on
// both paths: SFRs, ramps, user outputs, the memory registers by number
// (LDMX) and absolute delay addresses. tests/engine/effect_core_access_test.cpp
// checks the rule: every row, called as native code calls it, does the same
// whatever the core's copies of those registers hold, and leaves them alone.

#include "FXCoreCore.h"
#include "FXCoreOperations.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

// X(name, meaning) for every operand an effect row may name.
#define FXCORE_EFFECT_OPERANDS(X)                                                                                      \
    X(A, "the value of register ra")                                                                                   \
    X(B, "the value of register rb")                                                                                   \
    X(RA, "register ra, written")                                                                                      \
    X(M, "memory register m7, read")                                                                                   \
    X(MW, "memory register m7, written")                                                                               \
    X(K, "the word's constant, in the form the operation uses (decoded)")                                              \
    X(SEL, "the word's select bit (LFOTAP invert, XFTAP ramp, SETU output)")                                           \
    X(OFF, "the word's delay offset")                                                                                  \
    X(ACC, "ACC32, read and written")                                                                                  \
    X(ACC64, "ACC64, read and written")                                                                                \
    X(R15, "R15, read and written")                                                                                    \
    X(DELAY, "the delay memory seen from this sample's delay pointer")                                                 \
    X(CORE, "the core, for SFRs, ramps, user outputs, memory registers by number and absolute delay addresses")

namespace fxcore::effects {

// ---- The operands of the effect rows ----------------------------------------

enum class Operand : uint8_t {
#define FXCORE_OPERAND_ENUM(name, meaning) name,
    FXCORE_EFFECT_OPERANDS(FXCORE_OPERAND_ENUM)
#undef FXCORE_OPERAND_ENUM
};

struct OperandInfo {
    Operand operand;
    std::string_view name;
    const char* meaning;
};

inline constexpr OperandInfo kOperands[] = {
#define FXCORE_OPERAND_ROW(name, meaning) {Operand::name, #name, meaning},
    FXCORE_EFFECT_OPERANDS(FXCORE_OPERAND_ROW)
#undef FXCORE_OPERAND_ROW
};

// The operand with this name (exact, upper case), or none.
constexpr std::optional<Operand> operandByName(std::string_view name) {
    for (const OperandInfo& info : kOperands)
        if (name == info.name) return info.operand;
    return std::nullopt;
}

// An effect row's call, "EFFECT(NAME, NAME, ...)", taken apart: the effect's
// name and the names it passes, as written. `wellFormed` is false for any
// other text (then the rest says nothing).
inline constexpr int kMaxEffectArguments = 8;
struct EffectCallParts {
    bool wellFormed = false;
    std::string_view effect;
    std::string_view arguments[kMaxEffectArguments];
    int argumentCount = 0;
};

constexpr bool isCallNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr EffectCallParts splitEffectCall(std::string_view call) {
    EffectCallParts parts;
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < call.size() && call[i] == ' ') ++i;
    };
    const auto name = [&] {
        skipBlanks();
        const size_t start = i;
        while (i < call.size() && isCallNameChar(call[i])) ++i;
        return call.substr(start, i - start);
    };
    const auto next = [&](char c) {
        skipBlanks();
        if (i >= call.size() || call[i] != c) return false;
        ++i;
        return true;
    };
    parts.effect = name();
    if (parts.effect.empty() || !next('(')) return parts;
    if (!next(')')) {
        do {
            const std::string_view argument = name();
            if (argument.empty() || parts.argumentCount == kMaxEffectArguments) return parts;
            parts.arguments[parts.argumentCount++] = argument;
        } while (next(','));
        if (!next(')')) return parts;
    }
    skipBlanks();
    parts.wellFormed = i == call.size();
    return parts;
}

// Whether a row's call is a call of FXCORE_EFFECT_OPERANDS names only.
constexpr bool callsWithOperandsOnly(std::string_view call) {
    const EffectCallParts parts = splitEffectCall(call);
    if (!parts.wellFormed) return false;
    for (int i = 0; i < parts.argumentCount; ++i)
        if (!operandByName(parts.arguments[i])) return false;
    return true;
}

#define FXCORE_EFFECT [[gnu::always_inline]] inline

using Core = FXCoreCore;

// ---- Arithmetic helpers -----------------------------------------------------

FXCORE_EFFECT int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
FXCORE_EFFECT int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
FXCORE_EFFECT int32_t absSat(int32_t v) { return v == Core::kIntMin ? Core::kIntMax : (v < 0 ? -v : v); }

// One eighth of a delay word's signed 16-bit value, rounded down, in the
// upper half.
FXCORE_EFFECT int32_t eighthOfWord(int32_t s31) { return constantValue(ConstantKind::Eighth, uint32_t(s31) >> 16); }

inline constexpr double kTwoTo31 = 2147483648.0;
inline constexpr double kTwoToMinus26 = 1.0 / 67108864.0;
inline constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
inline constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

// Base-2 logarithm of |a| (a read as S.31) in S5.26; 0 gives INT_MIN.
inline int32_t log2S526(int32_t a) {
    const double x = std::fabs(double(a)) * kTwoToMinus31;
    const double y = x > 0.0 ? std::log2(x) * 67108864.0 + 0.5 : -2147483647.5;
    return Core::sat32d(std::floor(y));
}

// 2 to the power a (read as S5.26), in S.31.
inline int32_t exp2S526(int32_t a) {
    return Core::sat32d(Core::jsRound(std::exp2(double(a) * kTwoToMinus26) * kTwoTo31));
}

// ---- Delay memory -----------------------------------------------------------

// The delay memory of one sample: offsets count from the delay pointer, which
// stays put while the program runs.
struct DelayView {
    int16_t* memory;
    uint32_t pointer;

    FXCORE_EFFECT int32_t read(int32_t offset) const {
        return Core::delayWordToS31(memory[(pointer + uint32_t(offset)) & Core::kDelayMask]);
    }
    FXCORE_EFFECT void write(int32_t offset, int32_t v) const {
        memory[(pointer + uint32_t(offset)) & Core::kDelayMask] = Core::s31ToDelayWord(v);
    }
    FXCORE_EFFECT int32_t interp(int32_t offset, double frac) const {
        return Core::interpolate(read(offset), read(wrapAdd(offset, 1)), frac);
    }
};

FXCORE_EFFECT DelayView delayOf(Core& core) { return {core.delayMem.get(), uint32_t(core.delayPtr)}; }

// ---- The operations ---------------------------------------------------------

// To ACC32.
FXCORE_EFFECT void ABS(int32_t& acc, int32_t a) { acc = absSat(a); }
FXCORE_EFFECT void ADDK(int32_t& acc, int32_t a, int32_t k) { acc = wrapAdd(a, k); }
FXCORE_EFFECT void ADD(int32_t& acc, int32_t a, int32_t b) { acc = wrapAdd(a, b); }
FXCORE_EFFECT void ADDS(int32_t& acc, int32_t a, int32_t b) { acc = Core::addSat32(a, b); }
FXCORE_EFFECT void ADDSH(int32_t& acc, int32_t a, int32_t k) { acc = Core::addSat32(a, k); }
FXCORE_EFFECT void SUB(int32_t& acc, int32_t a, int32_t b) { acc = wrapSub(a, b); }
FXCORE_EFFECT void SUBS(int32_t& acc, int32_t a, int32_t b) { acc = Core::subSat32(a, b); }
FXCORE_EFFECT void SHLK(int32_t& acc, int32_t a, int32_t k) { acc = Core::shl(a, k); }
FXCORE_EFFECT void SHL(int32_t& acc, int32_t a, int32_t b) { acc = Core::shl(a, b & 31); }
FXCORE_EFFECT void SHLSK(int32_t& acc, int32_t a, int32_t k) { acc = Core::satShiftLeft(a, k); }
FXCORE_EFFECT void SHLS(int32_t& acc, int32_t a, int32_t b) { acc = Core::satShiftLeft(a, b & 31); }
FXCORE_EFFECT void SHRK(int32_t& acc, int32_t a, int32_t k) { acc = Core::shrLogical(a, k); }
FXCORE_EFFECT void SHR(int32_t& acc, int32_t a, int32_t b) { acc = Core::shrLogical(a, b & 31); }
FXCORE_EFFECT void SARK(int32_t& acc, int32_t a, int32_t k) { acc = a >> k; }
FXCORE_EFFECT void SAR(int32_t& acc, int32_t a, int32_t b) { acc = a >> (b & 31); }
FXCORE_EFFECT void MUL(int32_t& acc, int32_t a, int32_t b) { acc = Core::mulS31(a, b); }
FXCORE_EFFECT void MULH(int32_t& acc, int32_t a, int32_t k) { acc = Core::mulS31(a, k); }
FXCORE_EFFECT void NEG(int32_t& acc, int32_t a) { acc = Core::negSat(a); }
FXCORE_EFFECT void LOG2(int32_t& acc, int32_t a) { acc = log2S526(a); }
FXCORE_EFFECT void EXP2(int32_t& acc, int32_t a) { acc = exp2S526(a); }
FXCORE_EFFECT void NOT(int32_t& acc, int32_t a) { acc = ~a; }
FXCORE_EFFECT void OR(int32_t& acc, int32_t a, int32_t b) { acc = a | b; }
FXCORE_EFFECT void ORK(int32_t& acc, int32_t a, int32_t k) { acc = a | k; }
FXCORE_EFFECT void AND(int32_t& acc, int32_t a, int32_t b) { acc = a & b; }
FXCORE_EFFECT void ANDK(int32_t& acc, int32_t a, int32_t k) { acc = a & k; }
FXCORE_EFFECT void XOR(int32_t& acc, int32_t a, int32_t b) { acc = a ^ b; }
FXCORE_EFFECT void XORK(int32_t& acc, int32_t a, int32_t k) { acc = a ^ k; }

// To ACC64.
FXCORE_EFFECT void CLRL(int64_t& acc64) { acc64 = 0; }
FXCORE_EFFECT void MACL(int64_t& acc64, int32_t a, int32_t b) { acc64 = Core::addSat64(acc64, Core::mulFrac64(a, b)); }
FXCORE_EFFECT void MACLH(int64_t& acc64, int32_t a, int32_t k) { acc64 = Core::addSat64(acc64, Core::mulFrac64(a, k)); }
FXCORE_EFFECT void MACLD(int64_t& acc64, int32_t a, const DelayView& delay, int32_t off) {
    acc64 = Core::addSat64(acc64, Core::mulFrac64(a, delay.read(off)));
}
FXCORE_EFFECT void MACLKD(int64_t& acc64, int32_t k, const DelayView& delay, int32_t off) {
    acc64 = Core::addSat64(acc64, Core::mulFrac64(k, delay.read(off)));
}
FXCORE_EFFECT void MACL8(int64_t& acc64, int32_t a, int32_t b) {
    acc64 = Core::addSat64(acc64, 2 * int64_t(a) * int64_t(b >> 3));
}
FXCORE_EFFECT void MACLH8(int64_t& acc64, int32_t a, int32_t k) { acc64 = Core::addSat64(acc64, 2 * int64_t(a) * k); }
FXCORE_EFFECT void MACLD8(int64_t& acc64, int32_t a, const DelayView& delay, int32_t off) {
    acc64 = Core::addSat64(acc64, 2 * int64_t(a) * eighthOfWord(delay.read(off)));
}
FXCORE_EFFECT void MACLKD8(int64_t& acc64, int32_t k, const DelayView& delay, int32_t off) {
    acc64 = Core::addSat64(acc64, 2 * int64_t(k) * eighthOfWord(delay.read(off)));
}

// Moves between registers, memory registers, SFRs, ACC64 and delay memory.
FXCORE_EFFECT void MOV(int32_t& ra, int32_t b) { ra = b; }
FXCORE_EFFECT void LDM(int32_t& ra, int32_t m) { ra = m; }
FXCORE_EFFECT void STM(int32_t& mw, int32_t a) { mw = a; }
FXCORE_EFFECT void LDSF(int32_t& ra, const Core& core, int32_t s) { ra = core.readSFRForWord(s); }
FXCORE_EFFECT void STSF(Core& core, int32_t s, int32_t a) { core.writeSFR(s, a); }
FXCORE_EFFECT void LDMX(int32_t& ra, const Core& core, int32_t b) { ra = core.mreg[b & 127]; }
FXCORE_EFFECT void LDLH(int32_t& ra, int64_t acc64) { ra = int32_t(uint64_t(acc64) >> 32); }
FXCORE_EFFECT void LDLL(int32_t& ra, int64_t acc64) { ra = int32_t(uint32_t(uint64_t(acc64))); }
FXCORE_EFFECT void STLH(int64_t& acc64, int32_t a) {
    acc64 = int64_t((uint64_t(uint32_t(a)) << 32) | (uint64_t(acc64) & 0xFFFFFFFFu));
}
FXCORE_EFFECT void STLL(int64_t& acc64, int32_t a) {
    acc64 = int64_t((uint64_t(acc64) & 0xFFFFFFFF00000000u) | uint64_t(uint32_t(a)));
}
FXCORE_EFFECT void LDL8(int32_t& ra, int64_t acc64) { ra = Core::sat32((acc64 >> 32) * 8); }
FXCORE_EFFECT void LDHK(int32_t& ra, int32_t k) { ra = k; }
FXCORE_EFFECT void LDD(int32_t& ra, const DelayView& delay, int32_t off) { ra = delay.read(off); }
FXCORE_EFFECT void STD(const DelayView& delay, int32_t off, int32_t a) { delay.write(off, a); }
FXCORE_EFFECT void LDDX(int32_t& ra, const DelayView& delay, int32_t b) { ra = delay.read(b); }
FXCORE_EFFECT void STDX(const DelayView& delay, int32_t a, int32_t b) { delay.write(a, b); }
FXCORE_EFFECT void LDDA(int32_t& ra, const Core& core, int32_t b) { ra = core.readDelayDirect(b); }
FXCORE_EFFECT void STDA(Core& core, int32_t a, int32_t b) { core.writeDelayDirect(a, b); }

// Jump conditions.
FXCORE_EFFECT bool JNN(int32_t a) { return a >= 0; }
FXCORE_EFFECT bool JN(int32_t a) { return a < 0; }
FXCORE_EFFECT bool JNZ(int32_t a) { return a != 0; }
FXCORE_EFFECT bool JZ(int32_t a) { return a == 0; }
FXCORE_EFFECT bool JSD(int32_t a, int32_t acc) { return (a ^ acc) < 0; }
FXCORE_EFFECT bool JMP() { return true; }

// All-pass pairs: the read half leaves the tap in R15, the write half stores
// ACC32 and adds R15 back. The register forms negate their coefficient in the
// read half; the constant forms do not.
FXCORE_EFFECT void allPassRead(int32_t& acc, int32_t& r15, int32_t tap, int32_t coefficient) {
    acc = Core::addSat32(acc, Core::mulS31(tap, coefficient));
    r15 = tap;
}
FXCORE_EFFECT int32_t allPassWrite(int32_t coefficient, int32_t stored, int32_t r15) {
    return Core::addSat32(Core::mulS31(coefficient, stored), r15);
}
FXCORE_EFFECT void APRDK(int32_t& acc, int32_t& r15, int32_t k, const DelayView& delay, int32_t off) {
    allPassRead(acc, r15, delay.read(off), k);
}
FXCORE_EFFECT void APWDK(int32_t& acc, int32_t k, int32_t r15, const DelayView& delay, int32_t off) {
    delay.write(off, acc);
    acc = allPassWrite(k, acc, r15);
}
FXCORE_EFFECT void APRD(int32_t& acc, int32_t& r15, int32_t a, const DelayView& delay, int32_t off) {
    allPassRead(acc, r15, delay.read(off), Core::negSat(a));
}
FXCORE_EFFECT void APWD(int32_t& acc, int32_t a, int32_t r15, const DelayView& delay, int32_t off) {
    delay.write(off, acc);
    acc = allPassWrite(a, acc, r15);
}
FXCORE_EFFECT void APRX(int32_t& acc, int32_t& r15, int32_t a, const DelayView& delay, int32_t b) {
    allPassRead(acc, r15, delay.read(b), Core::negSat(a));
}
FXCORE_EFFECT void APWX(int32_t& acc, int32_t a, int32_t r15, const DelayView& delay, int32_t b) {
    delay.write(b, acc);
    acc = allPassWrite(a, acc, r15);
}
FXCORE_EFFECT void APRM(int32_t& acc, int32_t& r15, int32_t a, int32_t m) { allPassRead(acc, r15, m, Core::negSat(a)); }
FXCORE_EFFECT void APWM(int32_t& acc, int32_t& mw, int32_t a, int32_t r15) {
    const int32_t stored = acc;
    mw = stored;
    acc = allPassWrite(a, stored, r15);
}

// Taps.
// LFOTAP: a read swept by an LFO output (SFR k, negated when SEL) over
// 0 .. R15[30:16] samples, interpolated.
FXCORE_EFFECT void LFOTAP(int32_t& acc, const Core& core, int32_t k, int32_t sel, int32_t r15, const DelayView& delay,
                          int32_t off) {
    const int32_t v = sel ? Core::negSat(core.sfr[k]) : core.sfr[k];
    const double u = (double(v) + kTwoTo31) * kTwoToMinus32;
    const int32_t depth = (r15 >> 16) & 0x7FFF;
    const double pos = double(depth) * u;
    const double whole = std::floor(pos);
    acc = delay.interp(wrapAdd(off, int32_t(whole)), pos - whole);
}
// XFTAP: two read heads half a window (k samples) apart, swept by ramp SEL,
// crossfaded so that each is silent where its position wraps.
FXCORE_EFFECT void XFTAP(int32_t& acc, const Core& core, int32_t k, int32_t sel, const DelayView& delay, int32_t off) {
    const double window = double(k);
    const double phi = double(uint32_t(core.ramp[sel])) * kTwoToMinus32;
    const double p1 = phi * window;
    const double w1 = std::floor(p1);
    const int32_t y1 = delay.interp(wrapAdd(off, int32_t(w1)), p1 - w1);
    // p1 + window/2 lies in [window/2, 1.5 window): one subtraction is the
    // exact remainder modulo the window.
    double p2 = p1 + window * 0.5;
    if (p2 >= window) p2 -= window;
    const double w2 = std::floor(p2);
    const int32_t y2 = delay.interp(wrapAdd(off, int32_t(w2)), p2 - w2);
    const double g = 1.0 - std::fabs(2.0 * phi - 1.0);
    acc = Core::addSat32(Core::mulS31(y1, Core::toS31(g)), Core::mulS31(y2, Core::toS31(1.0 - g)));
}
// FRTAP: a read at a 16.16 fractional offset taken from A, interpolated in
// integers.
FXCORE_EFFECT void FRTAP(int32_t& acc, int32_t a, const DelayView& delay, int32_t off) {
    const int32_t whole = int32_t(uint32_t(a) >> 16);
    const int64_t frac = int64_t(a & 0xFFFF);
    const int32_t x = delay.read(wrapAdd(off, whole));
    const int32_t y = delay.read(wrapAdd(off, wrapAdd(whole, 1)));
    const int64_t diff = Core::subSat32(y, x);
    // |diff x frac / 2^16| < 2^31: the step fits in 32 bits.
    acc = Core::addSat32(x, int32_t((diff * (frac << 16)) >> 32));
}
// SETU: user output SEL takes bit k of A.
FXCORE_EFFECT void SETU(Core& core, int32_t sel, int32_t a, int32_t k) {
    core.userOut[sel] = int32_t((uint32_t(a) >> k) & 1u);
}

#undef FXCORE_EFFECT

} // namespace fxcore::effects

// How a word of each operation (but the jumps) calls its effect.
#define FXCORE_EFFECTS(X)                                                                                              \
    X(ABS, ABS(ACC, A))                                                                                                \
    X(CLRL, CLRL(ACC64))                                                                                               \
    X(ADDK, ADDK(ACC, A, K))                                                                                           \
    X(ADD, ADD(ACC, A, B))                                                                                             \
    X(ADDS, ADDS(ACC, A, B))                                                                                           \
    X(ADDSH, ADDSH(ACC, A, K))                                                                                         \
    X(SUB, SUB(ACC, A, B))                                                                                             \
    X(SUBS, SUBS(ACC, A, B))                                                                                           \
    X(SHLK, SHLK(ACC, A, K))                                                                                           \
    X(SHL, SHL(ACC, A, B))                                                                                             \
    X(SHLSK, SHLSK(ACC, A, K))                                                                                         \
    X(SHLS, SHLS(ACC, A, B))                                                                                           \
    X(SHRK, SHRK(ACC, A, K))                                                                                           \
    X(SHR, SHR(ACC, A, B))                                                                                             \
    X(SARK, SARK(ACC, A, K))                                                                                           \
    X(SAR, SAR(ACC, A, B))                                                                                             \
    X(MACL, MACL(ACC64, A, B))                                                                                         \
    X(MACLH, MACLH(ACC64, A, K))                                                                                       \
    X(MACLD, MACLD(ACC64, A, DELAY, OFF))                                                                              \
    X(MACLKD, MACLKD(ACC64, K, DELAY, OFF))                                                                            \
    X(MACL8, MACL8(ACC64, A, B))                                                                                       \
    X(MACLH8, MACLH8(ACC64, A, K))                                                                                     \
    X(MACLD8, MACLD8(ACC64, A, DELAY, OFF))                                                                            \
    X(MACLKD8, MACLKD8(ACC64, K, DELAY, OFF))                                                                          \
    X(MUL, MUL(ACC, A, B))                                                                                             \
    X(MULH, MULH(ACC, A, K))                                                                                           \
    X(NEG, NEG(ACC, A))                                                                                                \
    X(LOG2, LOG2(ACC, A))                                                                                              \
    X(EXP2, EXP2(ACC, A))                                                                                              \
    X(MOV, MOV(RA, B))                                                                                                 \
    X(LDM, LDM(RA, M))                                                                                                 \
    X(LDSF, LDSF(RA, CORE, K))                                                                                         \
    X(STM, STM(MW, A))                                                                                                 \
    X(STSF, STSF(CORE, K, A))                                                                                          \
    X(LDMX, LDMX(RA, CORE, B))                                                                                         \
    X(LDLH, LDLH(RA, ACC64))                                                                                           \
    X(LDLL, LDLL(RA, ACC64))                                                                                           \
    X(STLH, STLH(ACC64, A))                                                                                            \
    X(STLL, STLL(ACC64, A))                                                                                            \
    X(LDD, LDD(RA, DELAY, OFF))                                                                                        \
    X(STD, STD(DELAY, OFF, A))                                                                                         \
    X(LDDX, LDDX(RA, DELAY, B))                                                                                        \
    X(STDX, STDX(DELAY, A, B))                                                                                         \
    X(LDDA, LDDA(RA, CORE, B))                                                                                         \
    X(STDA, STDA(CORE, A, B))                                                                                          \
    X(LDL8, LDL8(RA, ACC64))                                                                                           \
    X(LDHK, LDHK(RA, K))                                                                                               \
    X(NOT, NOT(ACC, A))                                                                                                \
    X(OR, OR(ACC, A, B))                                                                                               \
    X(ORK, ORK(ACC, A, K))                                                                                             \
    X(AND, AND(ACC, A, B))                                                                                             \
    X(ANDK, ANDK(ACC, A, K))                                                                                           \
    X(XOR, XOR(ACC, A, B))                                                                                             \
    X(XORK, XORK(ACC, A, K))                                                                                           \
    X(APRDK, APRDK(ACC, R15, K, DELAY, OFF))                                                                           \
    X(APWDK, APWDK(ACC, K, R15, DELAY, OFF))                                                                           \
    X(APRD, APRD(ACC, R15, A, DELAY, OFF))                                                                             \
    X(APWD, APWD(ACC, A, R15, DELAY, OFF))                                                                             \
    X(APRX, APRX(ACC, R15, A, DELAY, B))                                                                               \
    X(APWX, APWX(ACC, A, R15, DELAY, B))                                                                               \
    X(APRM, APRM(ACC, R15, A, M))                                                                                      \
    X(APWM, APWM(ACC, MW, A, R15))                                                                                     \
    X(LFOTAP, LFOTAP(ACC, CORE, K, SEL, R15, DELAY, OFF))                                                              \
    X(XFTAP, XFTAP(ACC, CORE, K, SEL, DELAY, OFF))                                                                     \
    X(SETU, SETU(CORE, SEL, A, K))                                                                                     \
    X(FRTAP, FRTAP(ACC, A, DELAY, OFF))

// The jumps: the condition under which a word of each jumps K words on.
#define FXCORE_JUMPS(X)                                                                                                \
    X(JNN, JNN(A))                                                                                                     \
    X(JN, JN(A))                                                                                                       \
    X(JNZ, JNZ(A))                                                                                                     \
    X(JZ, JZ(A))                                                                                                       \
    X(JSD, JSD(A, ACC))                                                                                                \
    X(JMP, JMP())

// Every row calls its effect with operands of FXCORE_EFFECT_OPERANDS only.
#define FXCORE_CHECK_EFFECT_ROW(name, call)                                                                            \
    static_assert(fxcore::effects::callsWithOperandsOnly(#call),                                                       \
                  "the effect row of " #name " is no call EFFECT(OPERAND, ...) of FXCORE_EFFECT_OPERANDS");
FXCORE_EFFECTS(FXCORE_CHECK_EFFECT_ROW)
FXCORE_JUMPS(FXCORE_CHECK_EFFECT_ROW)
#undef FXCORE_CHECK_EFFECT_ROW
