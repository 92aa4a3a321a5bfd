#!/usr/bin/env bash
# Builds the project twice (Release, and AddressSanitizer + UBSan) and runs the
# whole test suite in both. Exits non-zero when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}

configure_and_build() { # dir, [--target name], extra cmake args...
    local dir=$1; shift
    local target=()
    if [ "${1:-}" = "--target" ]; then target=(--target "$2"); shift 2; fi
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS" "${target[@]}"
}

echo "== Release build"
configure_and_build "$BUILD/release" -DCMAKE_BUILD_TYPE=Release
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
configure_and_build "$BUILD/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFXCORE_SANITIZE=address -DFXCORE_BUILD_BENCH=OFF

echo "== libFuzzer targets (clang)"
configure_and_build "$BUILD/fuzz" --target fuzzers \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFXCORE_BUILD_FUZZ=ON -DFXCORE_BUILD_BENCH=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== libFuzzer targets over their seed corpora"
ctest --test-dir "$BUILD/fuzz" -R '^libfuzzer_' --output-on-failure
echo "== Tests (Release)"
ctest --test-dir "$BUILD/release" -j "$JOBS" --output-on-failure
echo "== Tests (AddressSanitizer + UBSan)"
ctest --test-dir "$BUILD/asan" -j "$JOBS" --output-on-failure
