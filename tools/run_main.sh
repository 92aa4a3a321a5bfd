#!/usr/bin/env bash
# The project's main job: builds everything in Release, installs the plug-in
# into ~/.clap, and plays the built-in plucked phrase through the installed
# plug-in in each of the pedal's three modes, writing out/demo-shimmer.wav,
# out/demo-echo.wav and out/demo-mod.wav and printing each file's length,
# peak and RMS level. Each render runs on for the plug-in's own tail, so that
# the repeats and the reverb ring out (down to the floor README.md gives).
set -euo pipefail

usage() {
    cat <<'EOF2'
usage: tools/run_main.sh

Builds the project in Release, installs the plug-in into ~/.clap and renders
the built-in phrase through it in each mode into out/demo-shimmer.wav,
out/demo-echo.wav and out/demo-mod.wav.

Environment: JOBS (parallel build jobs, default: the number of processors),
FXCORE_BUILD_DIR (the folder of the build trees, default: build/ in the
project).
EOF2
}
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    "") ;;
    *) echo "run_main: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}/release
OUT=$ROOT/out

echo "== Release build"
cmake --preset release -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
echo "== Installing the plug-in"
cmake --build "$BUILD" --target install-clap | grep -F 'Installed' || true
BUNDLE=$HOME/.clap/FXCorePedal.clap

echo "== Rendering the demo phrase through each mode"
mkdir -p "$OUT"
render() { # mode, knob settings...
    local mode=$1; shift
    "$BUILD/tools/render/fxrender" --plugin "$BUNDLE" --mode "$mode" "$@" -o "$OUT/demo-$mode.wav"
}
render shimmer --reverb 0.75 --delay 0.3 --mix 0.6 --tweak 0.95
render echo --reverb 0.4 --delay 0.6 --mix 0.6 --tweak 0.8
render mod --reverb 0.5 --delay 0.4 --mix 0.6 --tweak 0.9

echo
echo "Listen to $OUT/demo-*.wav. Other sounds: $BUILD/tools/render/fxrender --help"
echo "Engine benchmark: $BUILD/bench/engine_bench"
