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
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FXCORE_BUILD_DIR:-$ROOT/build}
OUT=${1:-$BUILD/release/screenshots/panel.png}

cmake --preset release -B "$BUILD/release" >/dev/null
cmake --build "$BUILD/release" --target fxcore_clap panel_screenshot
mkdir -p "$(dirname "$OUT")"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$BUILD/release/tools/panel_screenshot/panel_screenshot" "$BUILD/release/plugin/FXCorePedal.clap" "$OUT"
