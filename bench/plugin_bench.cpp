// The plug-in's own cost: `process` with 256-frame blocks through the plug-in
// object, against the bare engine running the same program (embedded program
// slot 0) on the same samples. Prints ns per frame for both and the
// plug-in's overhead in per cent of the engine's time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "EmbeddedPrograms.h"
#include "FXCoreCore.h"
#include "FXCorePlugin.h"
#include "FXCoreProgram.h"
#include "NativePrograms.h"

namespace {

constexpr uint32_t kFrames = 256;

std::vector<float> testSignal(uint32_t frames, float scale) {
    std::vector<float> s(frames);
    for (uint32_t i = 0; i < frames; ++i) s[i] = scale * float(int(i * 7919u % 2001u) - 1000) / 1000.0f;
    return s;
}

void setFramesCounter(benchmark::State& state) {
    // Seconds per frame; shown with its SI prefix (n).
    state.counters["s_per_frame"] = benchmark::Counter(double(state.iterations()) * kFrames,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The bare engine: run and read two outputs per frame, the program of slot 0
// applied once, on its native code as in the plug-in.
void BM_BareEngine(benchmark::State& state) {
    fxcore::FXCoreProgram program;
    if (!program.loadFromText(fxcoreplug::kEmbeddedPrograms[0].hexText).ok) {
        state.SkipWithError("slot 0 does not load");
        return;
    }
    fxcore::FXCoreCore core;
    core.setNativePrograms(fxcoreplug::kNativePrograms, fxcoreplug::kNativeProgramCount); // as the plug-in runs it
    program.applyTo(core);
    if (!core.runsNative()) {
        state.SkipWithError("slot 0 does not run as native code");
        return;
    }
    const float pots[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    core.setPots(pots);
    const std::vector<float> inL = testSignal(kFrames, 0.5f), inR = testSignal(kFrames, -0.25f);
    std::vector<float> outL(kFrames), outR(kFrames);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kFrames; ++i) {
            const float in[4] = {inL[i], inR[i], 0.0f, 0.0f};
            core.run(in);
            outL[i] = core.getOutput(0);
            outR[i] = core.getOutput(1);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    setFramesCounter(state);
}
BENCHMARK(BM_BareEngine);

// The plug-in: the compiled-in programs, slot 0 selected, no events.
void BM_PluginProcess(benchmark::State& state) {
    fxcoreplug::FXCorePlugin plugin(nullptr);
    plugin.activate(48000.0, 1, kFrames);
    std::vector<float> inL = testSignal(kFrames, 0.5f), inR = testSignal(kFrames, -0.25f);
    std::vector<float> outL(kFrames), outR(kFrames);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    clap_audio_buffer inPort{inputs, nullptr, 2, 0, 0};
    clap_audio_buffer outPort{outputs, nullptr, 2, 0, 0};
    clap_process process{};
    process.frames_count = kFrames;
    process.audio_inputs = &inPort;
    process.audio_outputs = &outPort;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    plugin.process(&process); // applies the program
    if (plugin.activeSlot() != 0 || !plugin.engine().programLoaded) {
        state.SkipWithError("slot 0 is not running");
        return;
    }
    for (auto _ : state) {
        plugin.process(&process);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    setFramesCounter(state);
}
BENCHMARK(BM_PluginProcess);

double nsPerUnit(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond: return 1.0;
    case benchmark::kMicrosecond: return 1e3;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kSecond: return 1e9;
    }
    return 1.0;
}

// Collects each benchmark's ns per frame besides the usual console output.
class OverheadReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerFrame;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const double ns = run.GetAdjustedRealTime() * nsPerUnit(run.time_unit) / kFrames;
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Iteration && !nsPerFrame.count(run.run_name.function_name))
                nsPerFrame[run.run_name.function_name] = ns;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                nsPerFrame[run.run_name.function_name] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto engine = reporter.nsPerFrame.find("BM_BareEngine");
    const auto plugin = reporter.nsPerFrame.find("BM_PluginProcess");
    if (engine != reporter.nsPerFrame.end() && plugin != reporter.nsPerFrame.end() && engine->second > 0.0) {
        std::printf("\nprogram in slot 0: %s\n", fxcoreplug::kEmbeddedPrograms[0].name);
        std::printf("bare engine: %.2f ns/frame, plug-in: %.2f ns/frame, plug-in overhead: %.1f %%\n", engine->second,
                    plugin->second, 100.0 * (plugin->second - engine->second) / engine->second);
    }
    benchmark::Shutdown();
    return 0;
}
