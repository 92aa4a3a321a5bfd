// The instruction interpreter: one sample (`run`) and one word (`step`).
//
// A word is decoded where it is executed: the fields are plain shifts and
// masks of the word, and a single switch on the operation number selects the
// arithmetic. Sources are always read before a destination is written.

#include "FXCoreCore.h"
#include "FXCoreOperations.h"
#include "FXCoreSfrMap.h"

namespace fxcore {

namespace {

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoToMinus26 = 1.0 / 67108864.0;
constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

struct Fields {
    uint32_t word;
    unsigned op() const { return word >> 25; }
    bool reservedBitSet() const { return (word & 0x01000000u) != 0; }
    unsigned ra() const { return (word >> 16) & 31; }
    unsigned rb() const { return word & 31; }
    unsigned sh5() const { return word & 31; }
    unsigned k16() const { return word & 0xFFFF; }
    int32_t sk16() const { return int32_t(int16_t(uint16_t(word))); }
    int32_t h16() const { return int32_t(word << 16); }
    int32_t k8() const { return int32_t(uint32_t(int8_t(uint8_t(word >> 16))) << 24); }
    int32_t off15() const { return int32_t(word & 0x7FFF); }
    unsigned m7() const { return word & 127; }
    int s6() const { return int(word & 63); }
    int skip() const { return int(word & 0xFFF); }
};

// One eighth of a signed 16-bit value, rounded down, in the upper half.
inline int64_t eighthUpper(int32_t w16) {
    return int64_t(int32_t(uint32_t(int32_t(int16_t(w16)) >> 3) << 16));
}

inline int32_t absSat(int32_t v) { return v == FXCoreCore::kIntMin ? FXCoreCore::kIntMax : (v < 0 ? -v : v); }

inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

inline int32_t log2S526(int32_t a) {
    const double x = std::fabs(double(a)) * kTwoToMinus31;
    const double y = x > 0.0 ? std::log2(x) * 67108864.0 + 0.5 : -2147483647.5;
    return FXCoreCore::sat32d(std::floor(y));
}

inline int32_t exp2S526(int32_t a) {
    return FXCoreCore::sat32d(FXCoreCore::jsRound(std::exp2(double(a) * kTwoToMinus26) * kTwoTo31));
}

} // namespace

// Executes one word at pc and moves pc to the next word to execute.
inline void FXCoreCore::executeWord(uint32_t word, int& pc) {
    const Fields f{word};
    int next = pc + 1;
    if (f.reservedBitSet()) {
        pc = next;
        return;
    }
    const int32_t A = reg(f.ra());
    const int32_t B = reg(f.rb());

    switch (f.op()) {
    case ABS: acc32 = absSat(A); break;
    case CLRL: acc64 = 0; break;
    case ADDK: acc32 = wrapAdd(A, f.sk16()); break;
    case ADD: acc32 = wrapAdd(A, B); break;
    case ADDS: acc32 = sat32(int64_t(A) + B); break;
    case ADDSH: acc32 = sat32(int64_t(A) + f.h16()); break;
    case SUB: acc32 = wrapSub(A, B); break;
    case SUBS: acc32 = sat32(int64_t(A) - B); break;
    case SHLK: acc32 = shl(A, int32_t(f.sh5())); break;
    case SHL: acc32 = shl(A, B & 31); break;
    case SHLSK: acc32 = satShiftLeft(A, int32_t(f.sh5())); break;
    case SHLS: acc32 = satShiftLeft(A, B & 31); break;
    case SHRK: acc32 = shrLogical(A, int32_t(f.sh5())); break;
    case SHR: acc32 = shrLogical(A, B & 31); break;
    case SARK: acc32 = A >> f.sh5(); break;
    case SAR: acc32 = A >> (B & 31); break;

    case MACL: addToAcc64(mulFrac64(A, B)); break;
    case MACLH: addToAcc64(mulFrac64(A, f.h16())); break;
    case MACLD: addToAcc64(mulFrac64(A, readDelay(f.off15()))); break;
    case MACLKD: addToAcc64(mulFrac64(f.k8(), readDelay(f.off15()))); break;
    case MACL8: addToAcc64(2 * int64_t(A) * int64_t(B >> 3)); break;
    case MACLH8: addToAcc64(2 * int64_t(A) * eighthUpper(int32_t(f.k16()))); break;
    case MACLD8: addToAcc64(2 * int64_t(A) * eighthUpper(readDelay(f.off15()) >> 16)); break;
    case MACLKD8: addToAcc64(2 * int64_t(f.k8()) * eighthUpper(readDelay(f.off15()) >> 16)); break;

    case MUL: acc32 = mulS31(A, B); break;
    case MULH: acc32 = mulS31(A, f.h16()); break;
    case NEG: acc32 = negSat(A); break;
    case LOG2: acc32 = log2S526(A); break;
    case EXP2: acc32 = exp2S526(A); break;

    case MOV: reg(f.ra()) = B; break;
    case LDM: reg(f.ra()) = mreg[f.m7()]; break;
    case LDSF: reg(f.ra()) = readSFR(f.s6()); break;
    case STM: mreg[f.m7()] = A; break;
    case STSF: writeSFR(f.s6(), A); break;
    case LDMX: reg(f.ra()) = mreg[B & 127]; break;

    case LDLH: reg(f.ra()) = int32_t(uint64_t(acc64) >> 32); break;
    case LDLL: reg(f.ra()) = int32_t(uint32_t(uint64_t(acc64))); break;
    case STLH: acc64 = int64_t((uint64_t(uint32_t(A)) << 32) | (uint64_t(acc64) & 0xFFFFFFFFu)); break;
    case STLL: acc64 = int64_t((uint64_t(acc64) & 0xFFFFFFFF00000000u) | uint64_t(uint32_t(A))); break;
    case LDD: reg(f.ra()) = readDelay(f.off15()); break;
    case STD: writeDelay(f.off15(), A); break;
    case LDDX: reg(f.ra()) = readDelay(B); break;
    case STDX: writeDelay(A, B); break;
    case LDDA: reg(f.ra()) = readDelayDirect(B); break;
    case STDA: writeDelayDirect(A, B); break;
    case LDL8: reg(f.ra()) = sat32((acc64 >> 32) * 8); break;
    case LDHK: reg(f.ra()) = f.h16(); break;

    case NOT: acc32 = ~A; break;
    case OR: acc32 = A | B; break;
    case ORK: acc32 = A | int32_t(f.k16()); break;
    case AND: acc32 = A & B; break;
    case ANDK: acc32 = A & int32_t(f.k16()); break;
    case XOR: acc32 = A ^ B; break;
    case XORK: acc32 = A ^ int32_t(f.k16()); break;

    case JNN: if (A >= 0) next += f.skip(); break;
    case JN: if (A < 0) next += f.skip(); break;
    case JNZ: if (A != 0) next += f.skip(); break;
    case JZ: if (A == 0) next += f.skip(); break;
    case JSD: if ((A ^ acc32) < 0) next += f.skip(); break;
    case JMP: next += f.skip(); break;

    // All-pass pairs: the read half leaves the tap in R15, the write half
    // stores ACC32 and adds R15 back.
    case APRDK: {
        const int32_t d = readDelay(f.off15());
        acc32 = sat32(int64_t(acc32) + mulS31(d, f.k8()));
        creg[15] = d;
        break;
    }
    case APWDK:
        writeDelay(f.off15(), acc32);
        acc32 = sat32(int64_t(mulS31(f.k8(), acc32)) + creg[15]);
        break;
    case APRD: {
        const int32_t d = readDelay(f.off15());
        acc32 = sat32(int64_t(acc32) + mulS31(d, negSat(A)));
        creg[15] = d;
        break;
    }
    case APWD:
        writeDelay(f.off15(), acc32);
        acc32 = sat32(int64_t(mulS31(A, acc32)) + creg[15]);
        break;
    case APRX: {
        const int32_t d = readDelay(B);
        acc32 = sat32(int64_t(acc32) + mulS31(d, negSat(A)));
        creg[15] = d;
        break;
    }
    case APWX:
        writeDelay(B, acc32);
        acc32 = sat32(int64_t(mulS31(A, acc32)) + creg[15]);
        break;
    case APRM: {
        const int32_t d = mreg[f.m7()];
        acc32 = sat32(int64_t(acc32) + mulS31(d, negSat(A)));
        creg[15] = d;
        break;
    }
    case APWM: {
        const int32_t before = acc32;
        mreg[f.m7()] = before;
        acc32 = sat32(int64_t(mulS31(A, before)) + creg[15]);
        break;
    }

    case LFOTAP: {
        int32_t v = sfr[SFR_LFO0_SIN + ((word >> 16) & 7)];
        if (word & (1u << 19)) v = negSat(v);
        const double u = (double(v) + kTwoTo31) * kTwoToMinus32;
        const int32_t depth = (creg[15] >> 16) & 0x7FFF;
        const double pos = double(depth) * u;
        const double i = std::floor(pos);
        acc32 = interpRead(wrapAdd(f.off15(), int32_t(i)), pos - i);
        break;
    }
    case XFTAP: {
        const double window = double(512 << ((word >> 18) & 3));
        const double phi = double(uint32_t(ramp[(word >> 16) & 1])) * kTwoToMinus32;
        const double p1 = phi * window;
        const double i1 = std::floor(p1);
        const int32_t y1 = interpRead(wrapAdd(f.off15(), int32_t(i1)), p1 - i1);
        const double p2 = std::fmod(p1 + window / 2, window);
        const double i2 = std::floor(p2);
        const int32_t y2 = interpRead(wrapAdd(f.off15(), int32_t(i2)), p2 - i2);
        const double g = 1.0 - std::fabs(2.0 * phi - 1.0);
        acc32 = sat32(int64_t(mulS31(y1, toS31(g))) + mulS31(y2, toS31(1.0 - g)));
        break;
    }
    case SETU: userOut[(word >> 5) & 1] = int32_t((uint32_t(A) >> (word & 31)) & 1u); break;
    case FRTAP: {
        const int32_t n = int32_t(uint32_t(A) >> 16);
        const int64_t frac = int64_t(A & 0xFFFF);
        const int32_t a = readDelay(wrapAdd(f.off15(), n));
        const int32_t b = readDelay(wrapAdd(f.off15(), n + 1));
        const int64_t diff = sat32(int64_t(b) - a);
        acc32 = sat32(int64_t(a) + ((diff * (frac << 16)) >> 32));
        break;
    }
    default: break; // undefined operation: nothing changes
    }
    pc = next;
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

    // Every word moves pc forward, so a sample never executes more than
    // programLength words; the count only guards that.
    int pc = 0;
    for (int executed = 0; pc < programLength && executed < kProgramWords + 1; ++executed)
        executeWord(program[pc], pc);

    updateOverflow();
    publishDuty();
    sampleCounter = wrapAdd(sampleCounter, 1);
}

int FXCoreCore::step(int index) {
    int pc = index;
    executeWord(program[index], pc);
    return pc;
}

} // namespace fxcore
