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

usage() {
    cat <<'EOF2'
usage: tools/run_fuzz.sh NAME [SECONDS] [libFuzzer options...]

Builds the libFuzzer target NAME (a target of fuzz/, for instance
load_from_text or state_load) with clang and runs it for SECONDS (default
60) from its seed corpus fuzz/corpus/NAME. New inputs go to
$FXCORE_BUILD_DIR/fuzz/corpus/NAME, crashing inputs to
$FXCORE_BUILD_DIR/fuzz/artifacts/NAME/ (FXCORE_BUILD_DIR: default build/ in
the project).
EOF2
}
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    "") echo "run_fuzz: no target named" >&2; usage >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
ROOT=$PWD
NAME=$1
SECONDS_TO_RUN=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}/fuzz
SEEDS=$ROOT/fuzz/corpus/$NAME
if [[ ! "$NAME" =~ ^[a-z0-9_]+$ ]] || [ ! -d "$SEEDS" ]; then
    targets=$(find fuzz/corpus -mindepth 1 -maxdepth 1 -type d -printf '%f\n' 2>/dev/null | sort | tr '\n' ' ' | sed 's/ $//' || true)
    echo "run_fuzz: no fuzz target called '$NAME' (the targets: ${targets:-none under fuzz/corpus})" >&2
    exit 2
fi
if [[ ! "$SECONDS_TO_RUN" =~ ^[1-9][0-9]*$ ]]; then
    echo "run_fuzz: '$SECONDS_TO_RUN' is not a number of seconds" >&2
    exit 2
fi

# The tree's settings are the fuzz preset's (CMakePresets.json).
cmake --preset fuzz -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target "${NAME}_fuzz"

mkdir -p "$BUILD/corpus/$NAME" "$BUILD/artifacts/$NAME"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$BUILD/fuzz/${NAME}_fuzz" \
    -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$NAME/" \
    "$@" "$BUILD/corpus/$NAME" "$SEEDS"
