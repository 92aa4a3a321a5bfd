#!/usr/bin/env bash
# Saves a picture of the plug-in's panel editor as a PNG file: builds the
# bundle and the panel_screenshot program (Release tree), shows the bundle's
# editor on a private Xvfb server with the firmware running, and writes what
# the host's window shows.
#
#   tools/screenshot_panel.sh [picture.png]
#
# The default picture is build/release/screenshots/panel.png (the test run
# saves one there too).
set -euo pipefail

usage() {
    cat <<'EOF2'
usage: tools/screenshot_panel.sh [PICTURE.png]

Builds the plug-in and panel_screenshot (Release tree), opens the editor on
a private Xvfb server with the firmware running and saves what the host's
window shows as PICTURE.png (relative to the current folder), by default
build/release/screenshots/panel.png.

Environment: FXCORE_BUILD_DIR (the folder of the build trees, default:
build/ in the project).
EOF2
}
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    -*) echo "screenshot_panel: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then
    echo "screenshot_panel: one picture at most, not $#" >&2; usage >&2; exit 2
fi
# A picture named relative to the caller's folder, before the cd below.
OUT=""
if [ $# -eq 1 ]; then
    case "$1" in
        /*) OUT=$1 ;;
        *) OUT=$PWD/$1 ;;
    esac
fi
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}
if [ -z "$OUT" ]; then
    OUT=$BUILD/release/screenshots/panel.png
    mkdir -p "$(dirname "$OUT")"
fi

cmake --preset release -B "$BUILD/release" >/dev/null
cmake --build "$BUILD/release" --target fxcore_clap panel_screenshot
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$BUILD/release/tools/panel_screenshot/panel_screenshot" "$BUILD/release/plugin/FXCorePedal.clap" "$OUT"
