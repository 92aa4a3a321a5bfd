#pragma once

// One emulated FXCore DSP chip: program memory, registers, accumulators,
// special-function registers, delay memory and the peripherals behind them.
//
// Number formats: registers, ACC32, inputs, outputs, smoothed pots and LFOs
// are S.31 (value = int / 2^31); ACC64 is S.63; delay memory holds 16-bit
// words that read back as word << 16. Nothing here traps: every operation
// saturates or wraps, and conversions from double turn NaN into 0.
//
// The state is public: the plug-in writes `pins` and `sampleRate` and reads
// `programLoaded`, and tests inspect the rest. All of it belongs to the
// thread that calls `run` except the duty meter, which `readUserDuty` reads
// from another thread (see there).

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "FXCoreDecode.h"
#include "FXCoreSfrMap.h"

namespace fxcore {

class FXCoreCore;

// A program translated to native code at build time: its words, and a
// function that does for the core what executing those words does.
struct NativeProgram {
    const uint32_t* words;
    uint32_t wordCount;
    void (*execute)(FXCoreCore& core);
};

class FXCoreCore {
public:
    static constexpr int kProgramWords = 1024;
    static constexpr int kCoreRegisters = 16;
    static constexpr int kMemoryRegisters = 128;
    static constexpr int kSfrCount = 49;
    static constexpr int kDelayWords = 32768;
    static constexpr uint32_t kDelayMask = kDelayWords - 1;
    static constexpr int kPots = 6;
    static constexpr int kLfos = 4;

    // Magnitude at which an input or output counts as overflowing:
    // 0.94406 x 2^31, about -0.5 dBFS.
    static constexpr double kOverflowThreshold = 2027353412.73088;

    // The chip's power-up image, installed by setPresets and every reset.
    struct Presets {
        int32_t creg[kCoreRegisters];
        int32_t mreg[kMemoryRegisters];
        int32_t sfr[kSfrCount];
        int32_t userInit[2];
        int32_t tapLongPress;
        int32_t tapDebounce;
        int32_t switchDebounce;
        int32_t extraTiming0; // kept from the image, read by nothing
        int32_t extraTiming1; // kept from the image, read by nothing
    };

    // The five timing values a chip starts from: long press 36000 samples
    // (0.75 s at 48 kHz), tap and switch debounce 480 (10 ms), and the two
    // values the engine keeps but never reads.
    static void setDefaultTimings(Presets& p) {
        p.tapLongPress = 36000;
        p.tapDebounce = 480;
        p.switchDebounce = 480;
        p.extraTiming0 = 2400;
        p.extraTiming1 = 960;
    }

    FXCoreCore();
    FXCoreCore(const FXCoreCore&) = delete;
    FXCoreCore& operator=(const FXCoreCore&) = delete;

    // Lifecycle.
    void reset();
    void setPresets(const Presets& p);
    bool setProgram(const uint32_t* words, size_t count);

    // Native code for known programs: from now on, a program whose words are
    // exactly those of a table entry runs that entry's function in place of
    // the interpreter (the program in memory is matched again at once). A
    // null table leaves every program to the interpreter.
    void setNativePrograms(const NativeProgram* table, size_t count);
    // Whether the loaded program runs as native code.
    bool runsNative() const { return nativeExecute != nullptr; }

    // Execution: one sample, or one instruction word (returns the next index;
    // an index outside 0..1023 executes nothing and returns 1024).
    void run(const float in[4]);
    int step(int index);

    // Pots, pins and peripherals.
    void setPots(const float positions[kPots]);
    void setPot(int pot, float position);
    void setPin(int pin, bool pressed);
    void updatePots();
    void updateLFOs();
    void updateSwitches();
    void updateTapTempo();
    void updateOverflow();
    uint32_t nextNoise();

    // What the chip holds in SFR `index`. `run` keeps current only the LFO
    // outputs that some word of the loaded program reads (see lfoReadMask);
    // any other LFO output is evaluated here from its LFO's phase, which gives
    // the value the SFR would hold had the program read it.
    int32_t readSFR(int index) const {
        const unsigned lfoOutput = unsigned(index) - unsigned(SFR_LFO0_SIN);
        if (lfoOutput < unsigned(2 * kLfos) && lfosStarted && ((lfoReadMask >> (lfoOutput / 2)) & 1u) == 0)
            return evaluateLfoOutput(lfoOutput);
        return readSFRForWord(index);
    }
    // What a word of the loaded program reads from SFR `index` (LDSF): the
    // stored SFR, which is current for every LFO output the program reads.
    // Inline: a program's SFR accesses name constant indices, so the checks
    // below fold away where the word's index is known.
    int32_t readSFRForWord(int index) const {
        const unsigned i = unsigned(index);
        if (i >= unsigned(kSfrCount)) return 0;
        if (i >= unsigned(SFR_OUT0) && i <= unsigned(SFR_OUT3)) return 0; // output latches read as 0
        if (i == unsigned(SFR_SAMPLE_COUNT)) return sampleCounter;
        return sfr[i];
    }
    void writeSFR(int index, int32_t value) {
        const unsigned i = unsigned(index);
        if (i >= unsigned(SFR_OUT0) && i <= unsigned(SFR_OUT3)) {
            out[i - SFR_OUT0] = value;
            sfr[i] = value;
        } else if (i >= unsigned(SFR_POT0_SHIFT) && i < unsigned(SFR_POT0_SHIFT + kPots)) {
            sfr[i] = value & 31;
        } else if ((i >= unsigned(SFR_LFO0_RATE) && i <= unsigned(SFR_RAMP1_RATE)) || i == unsigned(SFR_TAP_MAX)) {
            sfr[i] = value;
        }
        // Every other index is read-only or absent.
    }
    float getOutput(int index) const;
    void getOutputs(float dest[4]) const;

    // Fraction 0..1 of the samples since the previous call in which USER0 and
    // USER1 were on. Safe to call from one other thread while `run` goes on.
    void readUserDuty(float dest[2]);

    // ---- Fixed-point helpers -------------------------------------------

    static constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
    static constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
    static constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
    static constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

    static int32_t sat32(int64_t v) {
        // Written as two clamps so that the compiler emits conditional moves:
        // saturation must cost the same whether or not it happens.
        v = v < int64_t(kIntMin) ? int64_t(kIntMin) : v;
        v = v > int64_t(kIntMax) ? int64_t(kIntMax) : v;
        return int32_t(v);
    }
    static int32_t sat32d(double x) {
        if (std::isnan(x)) return 0;
        if (x > 2147483647.0) return kIntMax;
        if (x < -2147483648.0) return kIntMin;
        return int32_t(x);
    }
    // sat32 of the sum or difference of two 32-bit values, without widening.
    static int32_t addSat32(int32_t a, int32_t b) {
        int32_t r;
        return __builtin_add_overflow(a, b, &r) ? int32_t((a >> 31) ^ kIntMax) : r;
    }
    static int32_t subSat32(int32_t a, int32_t b) {
        int32_t r;
        return __builtin_sub_overflow(a, b, &r) ? int32_t((a >> 31) ^ kIntMax) : r;
    }
    static double jsRound(double x) { return std::floor(x + 0.5); }
    static int32_t sext(int32_t v, int32_t n) {
        const unsigned s = unsigned(32 - n) & 31;
        return int32_t(uint32_t(v) << s) >> s;
    }
    static int32_t shl(int32_t v, int32_t n) { return int32_t(uint32_t(v) << (n & 31)); }
    static int32_t shrLogical(int32_t v, int32_t n) { return int32_t(uint32_t(v) >> (n & 31)); }
    static int32_t satShiftLeft(int32_t v, int32_t n) {
        const int s = n & 31;
        // The shift loses no information when the top s + 1 bits of v are
        // all equal: shifting back gives v again. (s = 0 always qualifies.)
        const int32_t shifted = int32_t(uint32_t(v) << s);
        const int32_t limit = v < 0 ? kIntMin : kIntMax;
        return (shifted >> s) == v ? shifted : limit;
    }
    static int32_t negSat(int32_t v) { return v == kIntMin ? kIntMax : -v; }
    static int32_t toS31(double x) {
        if (!(x > 0.0)) return 0;
        if (x >= 1.0) return kIntMax;
        const double r = std::floor(x * 2147483648.0 + 0.5);
        return r >= 2147483647.0 ? kIntMax : int32_t(r);
    }
    static int64_t mulFrac64(int32_t a, int32_t b) {
        if (a == kIntMin && b == kIntMin) return kInt64Max;
        return (int64_t(a) * int64_t(b)) * 2;
    }
    static int32_t mulS31(int32_t a, int32_t b) {
        if (a == kIntMin && b == kIntMin) return kIntMax;
        return int32_t((int64_t(a) * int64_t(b)) >> 31);
    }
    // a + v, saturating at the ends of the 64-bit range.
    static int64_t addSat64(int64_t a, int64_t v) {
        int64_t r;
        if (__builtin_add_overflow(a, v, &r)) r = v < 0 ? kInt64Min : kInt64Max;
        return r;
    }
    void addToAcc64(int64_t v) { acc64 = addSat64(acc64, v); }

    static int32_t delayWordToS31(int16_t w) { return int32_t(uint32_t(uint16_t(w)) << 16); }
    static int16_t s31ToDelayWord(int32_t v) { return int16_t(uint32_t(v) >> 16); }

    int32_t readDelayDirect(int32_t address) const { return delayWordToS31(delayMem[uint32_t(address) & kDelayMask]); }
    void writeDelayDirect(int32_t address, int32_t v) { delayMem[uint32_t(address) & kDelayMask] = s31ToDelayWord(v); }
    // a + (b - a) x frac, as the interpolated delay reads
    // (effects::DelayView::interp) interpolate.
    static int32_t interpolate(int32_t a, int32_t b, double frac) {
        return addSat32(a, mulS31(subSat32(b, a), toS31(frac)));
    }

    // Register number 0..31: R0..R15, ACC32, FLAGS, MREG0..MREG13.
    int32_t& reg(unsigned n) { return registerFile[n & 31]; }

    // ---- State, in the order of the chip's documentation ---------------

    // Program memory. Write it through setProgram, which also decodes it:
    // `run` executes the decoded copy.
    uint32_t program[kProgramWords] = {};
    int32_t programLength = 0;
    bool programLoaded = false;

    // The registers, laid out in the order of the chip's register numbers so
    // that an instruction reaches any of them with one index: 0..15 R0..R15,
    // 16 ACC32, 17 FLAGS, then the memory registers, of which MREG0..MREG13
    // are register numbers 18..31 and all 128 are memory-register numbers.
    union {
        struct {
            int32_t creg[kCoreRegisters];
            int32_t acc32;
            int32_t flags;
            int32_t mreg[kMemoryRegisters];
        };
        int32_t registerFile[kCoreRegisters + 2 + kMemoryRegisters] = {};
    };
    int32_t sfr[kSfrCount] = {};
    std::unique_ptr<int16_t[]> delayMem;
    Presets presets = {};
    int64_t acc64 = 0;
    int32_t delayPtr = 0;
    int32_t sampleCounter = 0;
    double sampleRate = 48000.0;
    uint32_t noiseState = 0x2545F491u;
    int32_t userOut[2] = {};

    // Duty meter. The audio thread counts, per user output, the samples in
    // which it was on (`dutySum`) and all samples (`dutyCount`) since the last
    // reset, as 64-bit totals that cannot overflow in practice. It publishes
    // them under a sequence number (odd while it writes), so a reader on
    // another thread retries instead of seeing a torn set and the audio thread
    // never waits. A reset raises `dutyEpoch`. The reader keeps the totals it
    // saw last (`dutyReadSum`, `dutyReadCount`, `dutyReadEpoch`) and returns
    // the fraction since then; `lastDuty` is the pair it returned last.
    std::atomic<uint64_t> dutySum[2] = {};
    std::atomic<uint64_t> dutyCount{0};
    std::atomic<uint32_t> dutyEpoch{0};
    std::atomic<uint32_t> dutySequence{0};
    uint64_t dutyReadSum[2] = {};
    uint64_t dutyReadCount = 0;
    uint32_t dutyReadEpoch = 0;
    float lastDuty[2] = {};

    int32_t potLatched[kPots] = {};
    int32_t potPosition[kPots] = {};
    int32_t potSmoothed[kPots] = {};
    double potScanPhase = 0.0;
    double lfoPhase[kLfos] = {};
    int32_t ramp[2] = {};
    uint32_t pins = 0x7F;
    uint32_t switchLevels = 0x3F;
    int32_t switchDebounceCount[6] = {};
    uint32_t switchEdges = 0;
    int32_t tapLevel = 1;
    int32_t tapDebounceCount = 0;
    int32_t tapTimer = 0;
    int32_t tapArmed = 0;
    int32_t tapInterval = 0;
    int32_t tapFlags = 0;
    uint32_t overflowFlags = 0;
    int32_t lastIn[4] = {};
    int32_t out[4] = {};

private:
    int execute(const DecodedWord* code, int end);

    void resetBody();
    void updateSwitchDebounce(uint32_t& edges);
    void storeDuty(uint64_t sum0, uint64_t sum1, uint64_t count, uint32_t epoch);
    void publishDuty();

    DecodedWord decoded[kProgramWords + 1] = {}; // the program, then the end marker

    void matchNativeProgram();
    static uint32_t lfoOutputsRead(const DecodedWord& d);
    // LFO output 0..7 (LFO output / 2, the cosine when odd) at its LFO's
    // present phase, without touching the stored outputs.
    int32_t evaluateLfoOutput(unsigned lfoOutput) const;
    // Stores the present outputs of the given LFOs (bits 0..3) once they run.
    void storeLfoOutputs(uint32_t lfos);
    const NativeProgram* nativePrograms = nullptr;
    size_t nativeProgramCount = 0;
    void (*nativeExecute)(FXCoreCore&) = nullptr; // the loaded program's native code, if any

    // Sine and cosine of an LFO are evaluated only for an LFO whose outputs
    // the loaded program reads (bit k of lfoReadMask: LDSF of its SFRs or
    // LFOTAP of them), and then only when its phase moved: LFOs at rate 0
    // cost nothing, and the stored outputs of an LFO that no word reads keep
    // their last values while its phase runs on (readSFR evaluates those when
    // asked). The phase they were last evaluated at is NaN after a reset, so
    // that the first sample evaluates them.
    uint32_t lfoReadMask = 0;
    // Whether updateLFOs ran since the last reset: until then every LFO output
    // holds its preset, read by a program or not.
    bool lfosStarted = false;
    double lfoEvaluatedPhase[kLfos] = {};
    // Each LFO's phase step for its rate, kept while the rate stays, which
    // spares a division per LFO and sample.
    int32_t lfoStepRate[kLfos] = {};
    double lfoStep[kLfos] = {};
    int32_t lfoSin[kLfos] = {};
    int32_t lfoCos[kLfos] = {};
};

} // namespace fxcore
