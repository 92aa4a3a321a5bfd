#!/usr/bin/env bash
# Installs every system package the project needs. Idempotent: when all is
# present it only checks and returns within a second or two.
set -euo pipefail

# Debian 12 packages: toolchain, test libraries, CLAP headers (from dpf-source),
# the libraries VSTGUI links against, X11 test tools, audio-file I/O and the
# drawing library used by the panel-picture script.
BOOKWORM_PACKAGES=(
  cmake g++ make ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dpf-source
  libcairo2-dev libpango1.0-dev libfontconfig-dev
  libxcb1-dev libxcb-util-dev libxcb-cursor-dev libxcb-keysyms1-dev libxcb-xkb-dev
  libxkbcommon-dev libxkbcommon-x11-dev libx11-xcb-dev libx11-dev
  xvfb xauth x11-apps
  libsndfile1-dev
  python3-cairo
)
# Debian 13 packages: VSTGUI 4.13 (static, debug build) and the C and C++
# runtimes its objects were compiled against.
TRIXIE_PACKAGES=(libvst3sdk-dev libc6-dev libstdc++6)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${BOOKWORM_PACKAGES[@]}" "${TRIXIE_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# libc6-dev and libstdc++6 are installed on every machine; what matters is
# that they come from trixie. The VSTGUI library is the marker for that.
if [ ! -f /usr/lib/x86_64-linux-gnu/vst3sdk/libvstgui.a ]; then
  missing+=("${TRIXIE_PACKAGES[@]}")
fi
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# Add Debian 13 (trixie) as a second source, taken from this machine's own
# Debian entry so that it uses the same mirror, and pin it low so that
# nothing is upgraded from it unless named explicitly.
TRIXIE_LIST=/etc/apt/sources.list.d/fxcore-trixie.sources
if [ ! -f "$TRIXIE_LIST" ]; then
  src=""
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ] && grep -qE '^Suites:.*\bbookworm\b' "$f"; then src="$f"; break; fi
  done
  if [ -n "$src" ]; then
    # First stanza whose Suites line names bookworm.
    uri=$(awk 'BEGIN{RS=""} /Suites:[^\n]*bookworm([ \n]|$)/ {print; exit}' "$src" | awk '/^URIs:/{print $2; exit}')
    keyring=$(awk 'BEGIN{RS=""} /Suites:[^\n]*bookworm([ \n]|$)/ {print; exit}' "$src" | awk '/^Signed-By:/{print $2; exit}')
  else
    line=$(grep -hE '^deb\s.*\sbookworm\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n1 || true)
    uri=$(echo "$line" | sed -E 's/^deb\s+(\[[^]]*\]\s+)?(\S+).*/\2/')
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  fi
  if [ -z "${uri:-}" ]; then
    echo "setup: no Debian bookworm source entry found to derive the trixie source from" >&2
    exit 1
  fi
  {
    echo "Types: deb"
    echo "URIs: $uri"
    echo "Suites: trixie"
    echo "Components: main"
    echo "Signed-By: ${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}"
  } | $SUDO tee "$TRIXIE_LIST" >/dev/null
  printf 'Package: *\nPin: release n=trixie\nPin-Priority: 100\n' | $SUDO tee /etc/apt/preferences.d/fxcore-trixie >/dev/null
fi

$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${BOOKWORM_PACKAGES[@]}"
$SUDO apt-get install -y -qq --no-install-recommends -t trixie "${TRIXIE_PACKAGES[@]}"
