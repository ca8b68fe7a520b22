#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
set -euo pipefail

PACKAGES=(
  g++ cmake pkg-config make
  libsdl2-dev libbullet-dev libepoxy-dev libglm-dev nlohmann-json3-dev
  libsqlite3-dev libstb-dev libegl-dev libegl-mesa0 libgles-dev libgl1-mesa-dri
  xvfb xauth fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # The web build and its browser test (tools/web/): the WebAssembly toolchain, the
  # source-package tools its libraries are built from (sqlite3.c is made with tclsh),
  # the browser and Debian's python with its DevTools client.
  emscripten dpkg-dev tcl chromium python3 python3-websocket
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup: these packages are missing and I am neither root nor able to use sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "setup: install them with your package manager, then run this again." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
