#!/usr/bin/env bash
# Builds the project twice (Release, and AddressSanitizer + UBSan) and runs the
# whole test suite in both; builds the libFuzzer targets and runs them over
# their seeds; builds the stress tests under ThreadSanitizer and runs them,
# with the tests of the two threads, where any report fails the run. Exits
# non-zero when any build or test fails.
set -euo pipefail

usage() {
    cat <<'EOF2'
usage: tools/run_tests.sh

Builds the four trees of CMakePresets.json (release, address, thread, fuzz)
and runs each tree's test preset: the whole suite in Release and under
AddressSanitizer + UBSan, the thread tests under ThreadSanitizer and the
libFuzzer targets over their seeds, the GUI tests on a private Xvfb server.
Exits non-zero when a build or a test fails.

Environment: JOBS (parallel jobs, default: the number of processors),
FXCORE_BUILD_DIR (the folder of the trees, default: build/ in the project).
EOF2
}
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    "") ;;
    *) echo "run_tests: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}

# Each tree is configured, built and tested by its presets in
# CMakePresets.json, which hold the trees' settings, the targets of the trees
# that build only some, the test filters and the sanitizer options; the
# presets also build and run one tree by hand. Only the folder is given here,
# so that FXCORE_BUILD_DIR can move the trees.
build_targets() { # preset: the targets its build preset names, if any
    /usr/bin/python3 - "$1" <<'EOF2'
import json, sys
presets = json.load(open("CMakePresets.json"))["buildPresets"]
print(" ".join(next(p for p in presets if p["name"] == sys.argv[1]).get("targets", [])))
EOF2
}
configure_and_build() { # preset, dir
    local preset=$1 dir=$2 targets
    targets=$(build_targets "$preset")
    cmake --preset "$preset" -B "$dir" >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$JOBS" ${targets:+--target $targets}
}
run_test_preset() { # preset, dir
    ctest --preset "$1" --test-dir "$2" -j "$JOBS"
}

echo "== Release build"
configure_and_build release "$BUILD/release"
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
configure_and_build address "$BUILD/asan"

echo "== libFuzzer targets (clang)"
configure_and_build fuzz "$BUILD/fuzz"

# The stress tests, the tests of the two threads (the hand-over between them
# and the checks of which thread calls) and the native-code differential
# test. The preset builds this tree without NDEBUG, so that the thread checks
# of debug builds are compiled and tested, and with -Wno-tsan: the engine's
# duty meter is a sequence lock whose fences ThreadSanitizer does not model;
# every field it guards is atomic, so no race can hide behind them.
echo "== ThreadSanitizer build (stress tests, thread tests, native-code differential test)"
configure_and_build thread "$BUILD/tsan"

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
run_test_preset fuzz "$BUILD/fuzz"
echo "== Stress tests, thread tests and the native-code differential test (ThreadSanitizer: any report fails)"
run_test_preset thread "$BUILD/tsan"
echo "== Tests (Release)"
run_test_preset release "$BUILD/release"
echo "== Panel screenshot: $BUILD/release/screenshots/panel.png"
# The full suite last, so that the closing line counts every test.
echo "== Tests (AddressSanitizer + UBSan)"
run_test_preset address "$BUILD/asan"
