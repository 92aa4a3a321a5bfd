// Rendering a knob's animation frames, as the editor does once per knob
// picture and size when it opens: 128 frames of the 151 x 150 pixel
// "knob-wht-large@2x" at 73 points (146 x 145 pixels each).
#include <benchmark/benchmark.h>

#include "ImageBitmaps.h"
#include "RotaryKnob.h"
#include "RotationFrames.h"

namespace {

void renderLargeKnobFrames(benchmark::State& state) {
    auto knob = fxcoreplug::loadImage("knob-wht-large", false);
    if (!knob) {
        state.SkipWithError("picture knob-wht-large missing");
        return;
    }
    for (auto _ : state) {
        auto frames = fxcoreplug::makeRotationFrames(knob, fxcoreplug::kKnobFrameCount, 0.0,
                                                     fxcoreplug::kKnobHalfSweepDegrees, 73.0);
        benchmark::DoNotOptimize(frames.data());
        if (frames.size() != static_cast<size_t>(fxcoreplug::kKnobFrameCount)) {
            state.SkipWithError("frames missing");
            break;
        }
    }
}
BENCHMARK(renderLargeKnobFrames)->Unit(benchmark::kMillisecond);

} // namespace
