// main() of the benchmark programs that draw with VSTGUI: the toolkit is
// prepared once, as the plug-in's entry does, before any bitmap or frame.
#include <benchmark/benchmark.h>

#include "ToolkitSession.h"

int main(int argc, char** argv) {
    const fxcoreplug::ToolkitSession toolkit;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
