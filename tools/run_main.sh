#!/usr/bin/env bash
# The project's main job: build in Release and run the engine benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}/release
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
"$BUILD/bench/engine_bench"
