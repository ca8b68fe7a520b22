#!/usr/bin/env bash
# Installs what the web build and its browser test need, from Debian's archive, when missing:
# the WebAssembly toolchain, the browser, python's DevTools client and the source-package tools.
set -euo pipefail
need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v chromium >/dev/null || need+=(chromium)
python3 -c 'import websocket' 2>/dev/null || need+=(python3-websocket)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
for pkg in libglm-dev nlohmann-json3-dev libstb-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "web setup: installing ${need[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
