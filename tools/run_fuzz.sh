#!/usr/bin/env bash
# Builds a libFuzzer target with clang in $FXCORE_BUILD_DIR/fuzz (default
# build/fuzz) and runs it for a while.
#
#   tools/run_fuzz.sh <name> [seconds] [more libFuzzer options...]
#
# <name> is a target of fuzz/ (for instance load_from_text). The run starts
# from the seed corpus fuzz/corpus/<name>; inputs it finds go to
# build/fuzz/corpus/<name>, crashing inputs to build/fuzz/artifacts/<name>/.
# Keep a crashing input as a regression seed by copying it into the seed
# corpus once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
if [ $# -lt 1 ]; then
    echo "usage: $0 <name> [seconds] [libFuzzer options...]" >&2
    exit 2
fi
NAME=$1
SECONDS_TO_RUN=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}/fuzz
SEEDS=$ROOT/fuzz/corpus/$NAME
[ -d "$SEEDS" ] || { echo "no seed corpus $SEEDS" >&2; exit 2; }

# The tree's settings are the fuzz preset's (CMakePresets.json).
cmake --preset fuzz -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target "${NAME}_fuzz"

mkdir -p "$BUILD/corpus/$NAME" "$BUILD/artifacts/$NAME"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$BUILD/fuzz/${NAME}_fuzz" \
    -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$NAME/" \
    "$@" "$BUILD/corpus/$NAME" "$SEEDS"
