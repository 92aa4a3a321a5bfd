#!/usr/bin/env bash
# Builds the project twice (Release, and AddressSanitizer + UBSan) and runs the
# whole test suite in both; builds the libFuzzer targets and runs them over
# their seeds; builds the stress tests under ThreadSanitizer and runs them,
# with the tests of the two threads, where any report fails the run. Exits
# non-zero when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}

# Each tree is configured by its preset in CMakePresets.json, which holds the
# trees' settings; the presets also build and run one tree by hand with the
# targets, test filters and sanitizer options used here.
configure_and_build() { # preset, dir, [target...]
    local preset=$1 dir=$2; shift 2
    local target=()
    if [ $# -gt 0 ]; then
        target=(--target "$@")
    fi
    cmake --preset "$preset" -B "$dir" >/dev/null
    cmake --build "$dir" -j "$JOBS" "${target[@]}"
}

echo "== Release build"
configure_and_build release "$BUILD/release"
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
configure_and_build address "$BUILD/asan"

echo "== libFuzzer targets (clang)"
configure_and_build fuzz "$BUILD/fuzz" fuzzers

# The stress tests, the tests of the two threads (the hand-over between them
# and the checks of which thread calls) and the native-code differential
# test. The preset builds this tree without NDEBUG, so that the thread checks
# of debug builds are compiled and tested, and with -Wno-tsan: the engine's
# duty meter is a sequence lock whose fences ThreadSanitizer does not model;
# every field it guards is atomic, so no race can hide behind them.
echo "== ThreadSanitizer build (stress tests, thread tests, native-code differential test)"
configure_and_build thread "$BUILD/tsan" plugin_stress_tests plugin_thread_tests native_differential_tests

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks inside the X11, xcb, fontconfig, cairo and pango libraries are theirs.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tools/lsan_suppressions.txt:print_suppressions=0}

# The editor's tests open real X11 windows: on a private Xvfb server that
# picks a free display number itself (-displayfd), stopped when this script
# ends however it ends.
XVFB_PID=""
stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
trap stop_xvfb EXIT
start_xvfb() {
    local number_file="$BUILD/xvfb.display"
    rm -f "$number_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 +bs -nolisten tcp 3>"$number_file" 2>"$BUILD/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        if grep -qE '^[0-9]+$' "$number_file" 2>/dev/null; then
            export DISPLAY=":$(head -n1 "$number_file")"
            echo "== Xvfb on display $DISPLAY"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "run_tests: Xvfb did not start (see $BUILD/xvfb.log)" >&2
    exit 1
}
start_xvfb

echo "== libFuzzer targets over their seed corpora"
ctest --test-dir "$BUILD/fuzz" -R '^libfuzzer_' --output-on-failure
echo "== Stress tests, thread tests and the native-code differential test (ThreadSanitizer: any report fails)"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    ctest --test-dir "$BUILD/tsan" -j "$JOBS" -R '^(Stress|Handover|ProgramHandover|SpscRing|ThreadCheck|Differential)\.' --output-on-failure
echo "== Tests (Release)"
ctest --test-dir "$BUILD/release" -j "$JOBS" --output-on-failure
echo "== Panel screenshot: $BUILD/release/screenshots/panel.png"
# The full suite last, so that the closing line counts every test.
echo "== Tests (AddressSanitizer + UBSan)"
ctest --test-dir "$BUILD/asan" -j "$JOBS" --output-on-failure
