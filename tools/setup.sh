#!/usr/bin/env bash
# Installs what the project needs on Debian 12 (bookworm), from Debian 12
# alone: the packages below, and VSTGUI's source, which the build compiles
# itself. Idempotent: when all is present it only checks and returns within
# a second or two.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<'EOF'
usage: tools/setup.sh

Installs every Debian 12 package the project needs (apt-get, through sudo
when not run as root) and fetches VSTGUI's source tarball from Debian's
vst3sdk source package into the cache folder ($FXCORE_CACHE_DIR, else
$XDG_CACHE_HOME/fxcore-pedal, else ~/.cache/fxcore-pedal), checked against
the SHA-256 in cmake/vstgui-source.env. Nothing is installed from another
Debian release. Returns at once when all is present.
EOF
}
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    "") ;;
    *) echo "setup: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
esac

fail() { echo "setup: $*" >&2; exit 1; }

# Debian 12 packages: toolchain, test libraries, CLAP headers (from dpf-source),
# the libraries VSTGUI links against, X11 test tools, audio-file I/O, the
# drawing library and the fonts of the panel-picture script.
PACKAGES=(
  cmake g++ make ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dpf-source
  libcairo2-dev libpango1.0-dev libfontconfig-dev
  libxcb1-dev libxcb-util-dev libxcb-cursor-dev libxcb-keysyms1-dev libxcb-xkb-dev
  libxkbcommon-dev libxkbcommon-x11-dev libx11-xcb-dev libx11-dev
  xvfb xauth x11-apps
  libsndfile1-dev
  python3-cairo fonts-dejavu-core fonts-dejavu-extra
)

# Files an earlier version of this script wrote: a Debian 13 package source
# and its pin. They go, so that the machine takes no more packages from
# Debian 13; what was already upgraded from there stays (a C library cannot
# safely be downgraded).
OLD_APT_FILES=(/etc/apt/sources.list.d/fxcore-trixie.sources /etc/apt/preferences.d/fxcore-trixie)

version=$(cat /etc/debian_version 2>/dev/null || true)
case "$version" in
    12.*|bookworm*) ;;
    *) fail "this set-up is for Debian 12 (bookworm); /etc/debian_version reads '${version:-nothing}'" ;;
esac

# shellcheck source=../cmake/vstgui-source.env
. "$ROOT/cmake/vstgui-source.env"
CACHE_DIR=${FXCORE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/fxcore-pedal}
TARBALL=$CACHE_DIR/$VSTGUI_TARBALL

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
old=()
for f in "${OLD_APT_FILES[@]}"; do
    if [ -e "$f" ]; then old+=("$f"); fi
done
tarball_ok() { [ -f "$TARBALL" ] && echo "$VSTGUI_TARBALL_SHA256  $TARBALL" | sha256sum --check --status; }
need_tarball=0
if ! tarball_ok; then need_tarball=1; fi

if [ ${#missing[@]} -eq 0 ] && [ ${#old[@]} -eq 0 ] && [ $need_tarball -eq 0 ]; then
    exit 0
fi

# Everything that changes the system needs root. Check before changing
# anything, so that a run that cannot finish leaves the machine as it was.
SUDO=()
if [ ${#missing[@]} -gt 0 ] || [ ${#old[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            need=""
            if [ ${#missing[@]} -gt 0 ]; then need="to install ${missing[*]}"; fi
            if [ ${#old[@]} -gt 0 ]; then need="${need:+$need and }to remove ${old[*]}"; fi
            fail "root is needed $need, and sudo is not installed: run this script as root, or install sudo"
        fi
        SUDO=(sudo)
    fi
fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#old[@]} -gt 0 ]; then
    echo "setup: removing ${old[*]} (packages already taken from Debian 13 stay)"
    "${SUDO[@]}" rm -f "${old[@]}"
fi
if [ ${#missing[@]} -gt 0 ] || [ ${#old[@]} -gt 0 ]; then
    "${SUDO[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# VSTGUI's source, fetched into a temporary file beside the cached one and
# renamed once apt's fetcher has checked its SHA-256: the cache never holds a
# part or a wrong file. The machine's own Debian mirrors come first.
if [ $need_tarball -eq 1 ]; then
    mkdir -p "$CACHE_DIR" || fail "cannot make the cache folder $CACHE_DIR"
    mirrors=$( { apt-get indextargets --format '$(REPO_URI)' 'Release: bookworm' 2>/dev/null || true
                 echo http://deb.debian.org/debian/; } | sed 's|/*$|/|' | awk '!seen[$0]++')
    part=$(mktemp "$CACHE_DIR/.$VSTGUI_TARBALL.XXXXXX")
    trap 'rm -f "$part"' EXIT
    fetched=0
    for m in $mirrors; do
        uri="$m$VSTGUI_POOL_PATH/$VSTGUI_TARBALL"
        echo "setup: fetching $uri"
        rm -f "$part"
        if reason=$(/usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" \
                download-file "$uri" "$part" "SHA256:$VSTGUI_TARBALL_SHA256" 2>&1); then
            fetched=1
            break
        fi
        echo "$reason" | grep -E '^(E|Err):' | sed 's/^/setup:   /' >&2 || true
    done
    if [ $fetched -eq 0 ]; then
        fail "could not fetch $VSTGUI_TARBALL (SHA-256 $VSTGUI_TARBALL_SHA256) from any mirror; put that file into $CACHE_DIR by hand and run this script again"
    fi
    mv -f "$part" "$TARBALL"
    echo "setup: VSTGUI source in $TARBALL"
fi
