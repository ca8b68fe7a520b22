#!/usr/bin/env bash
# Builds the game for the browser into build/web/: the page, yardmaster.js, .wasm and .data
# (the content and the font). Libraries come from tools/web/deps.sh, never from emscripten's ports.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
bash tools/setup.sh
JOBS=$JOBS bash tools/web/deps.sh
export NODE_PATH=/usr/share/nodejs
PREFIX=$ROOT/build/web-deps/prefix
OUT=$ROOT/build/web
# Only the built prefix is searched, so emscripten's own SDL2 package stays out.
emcmake cmake -S "$ROOT" -B "$ROOT/build/web-cmake" -DCMAKE_BUILD_TYPE=Release -DYM_WEB=ON \
  -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" >/dev/null
cmake --build "$ROOT/build/web-cmake" -j"$JOBS" --target yardmaster
mkdir -p "$OUT"
bin=$ROOT/build/web-cmake/src/game
cp "$bin/yardmaster.js" "$bin/yardmaster.wasm" "$bin/yardmaster.data" "$OUT/"
cp "$ROOT/tools/web/page.html" "$OUT/index.html"
echo "web build in $OUT:"
for f in index.html yardmaster.js yardmaster.wasm yardmaster.data; do
  printf '  %-16s %10d bytes raw %10d bytes gzip\n' "$f" "$(stat -c %s "$OUT/$f")" "$(gzip -9 -c "$OUT/$f" | wc -c)"
done
