// Speed of the emulated chip: nanoseconds per sample and emulated
// instructions per second for a firmware-sized program and for a full
// program memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "EmbeddedPrograms.h"
#include "FXCoreCore.h"
#include "FXCoreOperations.h"
#include "FXCoreProgram.h"
#include "FXCoreSfrMap.h"
#include "NativePrograms.h"

namespace {

using namespace fxcore;

// Words per operation in a typical effect program of this pedal (about 330
// words): the reverb, tone stage, pitch shifter, mix and footswitch logic.
struct MixEntry {
    Op op;
    int count;
};
constexpr MixEntry kFirmwareMix[] = {
    {ABS, 1}, {ADDK, 1},  {ADDS, 27}, {ADDSH, 11}, {SUBS, 14}, {SHLSK, 6}, {SARK, 12}, {MUL, 18}, {MULH, 24},
    {NEG, 7}, {LOG2, 1},  {EXP2, 1},  {MOV, 35},   {LDM, 39},  {LDSF, 17}, {STM, 32},  {STSF, 4}, {LDD, 6},
    {STD, 6}, {LDHK, 10}, {ORK, 4},   {ANDK, 6},   {XOR, 3},   {XORK, 2},  {JNN, 2},   {JN, 5},   {JNZ, 4},
    {JZ, 8},  {JMP, 6},   {APRD, 7},  {APWD, 7},   {XFTAP, 1}, {SETU, 2},  {FRTAP, 3},
};

// A word of the given operation with random operands. Jumps test memory
// registers MREG0..MREG13, which nothing in the program writes: like the
// firmware's tests of mode, bypass and switch state, their conditions hold
// from sample to sample. They skip nothing, so every word executes every
// sample. SFR writes go to the output latches.
uint32_t randomWord(Op op, std::mt19937& rng) {
    const Operation* info = operationByNumber(op);
    const unsigned ra = rng() % 16, rb = rng() % 32;
    switch (info->form) {
    case OperandForm::None: return opWord(op);
    case OperandForm::Ra: return opWord(op) | fieldRa(ra);
    case OperandForm::RaRb: return opWord(op) | fieldRa(ra) | fieldRb(rb);
    case OperandForm::RaK16: return opWord(op) | fieldRa(ra) | fieldK16(rng());
    case OperandForm::RaSh5: return opWord(op) | fieldRa(ra) | fieldSh5(rng() % 4);
    case OperandForm::RaOff15: return opWord(op) | fieldRa(ra) | fieldOff15(rng());
    case OperandForm::K8Off15: return opWord(op) | fieldK8(int(rng())) | fieldOff15(rng());
    case OperandForm::RaM7: return opWord(op) | fieldRa(ra) | fieldM7(14 + rng() % 114);
    case OperandForm::RaS6:
        return opWord(op) | fieldRa(ra) | fieldS6(op == STSF ? SFR_OUT0 + rng() % 2 : SFR_POT0_SMOOTH + rng() % 4);
    case OperandForm::RaSkip: return opWord(op) | fieldRa(kRegMreg0 + rng() % 14) | fieldSkip(0);
    case OperandForm::Skip: return opWord(op) | fieldSkip(0);
    case OperandForm::LfoOff15: return opWord(op) | fieldLfo(1, false) | fieldOff15(rng());
    case OperandForm::RampOff15: return opWord(op) | fieldRamp(1, 2) | fieldOff15(0);
    case OperandForm::RaUserBit: return opWord(op) | fieldRa(ra) | fieldUserBit(0, 12);
    }
    return 0;
}

std::vector<uint32_t> firmwareLikeProgram(int words, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> mix;
    for (const MixEntry& e : kFirmwareMix)
        for (int i = 0; i < e.count; ++i) mix.push_back(randomWord(e.op, rng));
    std::vector<uint32_t> program;
    while (int(program.size()) < words) {
        std::shuffle(mix.begin(), mix.end(), rng);
        for (uint32_t w : mix)
            if (int(program.size()) < words) program.push_back(w);
    }
    return program;
}

std::vector<uint32_t> repeatedWord(uint32_t word, int words) { return std::vector<uint32_t>(words, word); }

// The timed loop: one sample per iteration, with an input that changes sign
// every sample; reports nanoseconds per sample and the speed against real
// time at 48 kHz.
void measureSamples(benchmark::State& state, FXCoreCore& core, float in[4]) {
    for (auto _ : state) {
        in[0] = -in[0];
        core.run(in);
        benchmark::DoNotOptimize(core.out[0]);
    }
    state.counters["ns/sample"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x realtime @48k"] =
        benchmark::Counter(double(state.iterations()) / 48000.0, benchmark::Counter::kIsRate);
}

void runProgram(benchmark::State& state, const std::vector<uint32_t>& program) {
    FXCoreCore core;
    FXCoreCore::Presets presets = core.presets;
    for (int k = 0; k < 16; ++k) presets.creg[k] = int32_t(0x12345678u * (k + 1));
    for (int k = 0; k < 14; ++k) presets.mreg[k] = (k % 3 - 1) * 0x01000000; // -, 0, + in turn
    presets.sfr[SFR_LFO0_RATE + 1] = 889192;                                 // one moving LFO, as the firmware has
    presets.sfr[SFR_RAMP1_RATE] = -2097152;
    for (int k = 0; k < 6; ++k) presets.sfr[SFR_POT0_SHIFT + k] = 10;
    core.setPresets(presets);
    core.setProgram(program.data(), program.size());
    const float pots[6] = {0.7f, 0.3f, 0.5f, 0.9f, 0.0f, 0.0f};
    core.setPots(pots);

    float in[4] = {0.25f, -0.25f, 0.0f, 0.0f};
    measureSamples(state, core, in);
    state.counters["instr/s"] =
        benchmark::Counter(double(state.iterations()) * double(program.size()), benchmark::Counter::kIsRate);
}

void BM_Run_FirmwareMix330(benchmark::State& state) { runProgram(state, firmwareLikeProgram(330, 1)); }
void BM_Run_FirmwareMix1024(benchmark::State& state) { runProgram(state, firmwareLikeProgram(1024, 2)); }
void BM_Run_Xftap1024(benchmark::State& state) {
    runProgram(state, repeatedWord(opWord(XFTAP) | fieldRamp(1, 2) | fieldOff15(0), 1024));
}
void BM_Run_Lfotap1024(benchmark::State& state) {
    runProgram(state, repeatedWord(opWord(LFOTAP) | fieldLfo(1, true) | fieldOff15(5), 1024));
}
// One saturating add repeated: the interpreter's dispatch alone.
void BM_Run_Adds330(benchmark::State& state) {
    runProgram(state, repeatedWord(opWord(ADDS) | fieldRa(3) | fieldRb(20), 330));
}
// A program that ends at its first word: the per-sample work around it.
void BM_Run_Empty(benchmark::State& state) { runProgram(state, repeatedWord(opWord(JMP) | fieldSkip(4095), 1)); }
void BM_Run_Log2Exp2_1024(benchmark::State& state) {
    std::vector<uint32_t> program;
    for (int i = 0; i < 512; ++i) {
        program.push_back(opWord(LOG2) | fieldRa(3));
        program.push_back(opWord(EXP2) | fieldRa(kRegAcc32));
    }
    runProgram(state, program);
}

// The pedal's own firmware, one program per mode, with the pots in the
// middle and a signal at the input; interpreted (path 0) and as the native
// code generated for it at build time (path 1).
void BM_Run_EmbeddedProgram(benchmark::State& state) {
    const auto& entry = fxcoreplug::kEmbeddedPrograms[state.range(0)];
    const bool native = state.range(1) != 0;
    FXCoreProgram program;
    if (!program.loadFromText(entry.hexText).ok) {
        state.SkipWithError("program does not load");
        return;
    }
    state.SetLabel(std::string(entry.name) + (native ? " native" : " interpreted"));
    FXCoreCore core;
    if (native) core.setNativePrograms(fxcoreplug::kNativePrograms, fxcoreplug::kNativeProgramCount);
    program.applyTo(core);
    if (core.runsNative() != native) {
        state.SkipWithError("the program does not run on the path asked for");
        return;
    }
    const float pots[6] = {0.5f, 0.5f, 0.5f, 0.9f, 0.0f, 0.0f};
    core.setPots(pots);
    float in[4] = {0.25f, -0.25f, 0.0f, 0.0f};
    for (int i = 0; i < 48000; ++i) { // let the pots, glides and lines settle
        in[0] = -in[0];
        core.run(in);
    }
    measureSamples(state, core, in);
}

BENCHMARK(BM_Run_FirmwareMix330);
BENCHMARK(BM_Run_EmbeddedProgram)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"program", "native"});
BENCHMARK(BM_Run_FirmwareMix1024);
BENCHMARK(BM_Run_Xftap1024);
BENCHMARK(BM_Run_Lfotap1024);
BENCHMARK(BM_Run_Log2Exp2_1024);
BENCHMARK(BM_Run_Adds330);
BENCHMARK(BM_Run_Empty);

// The console report, and at the end each embedded program's time per
// sample interpreted and native side by side, with their ratio. With
// repetitions, the median counts.
class NativeRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && !best_.count(name)) best_[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                best_[name] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const {
        bool header = false;
        for (int program = 0; program < 3; ++program) {
            const std::string base = "BM_Run_EmbeddedProgram/program:" + std::to_string(program) + "/native:";
            const auto interpreted = best_.find(base + "0"), native = best_.find(base + "1");
            if (interpreted == best_.end() || native == best_.end()) continue;
            if (!header) std::printf("\nEmbedded programs, ns per sample: interpreted, native, ratio\n");
            header = true;
            std::printf("  %-22s %8.1f %8.1f %6.2fx\n", fxcoreplug::kEmbeddedPrograms[program].name,
                        interpreted->second, native->second, interpreted->second / native->second);
        }
    }

private:
    std::map<std::string, double> best_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    NativeRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
