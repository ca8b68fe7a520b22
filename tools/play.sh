#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target yardmaster
game=build/release/src/game/yardmaster
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  if [ $# -eq 0 ]; then
    # The game itself opens on the title; headless, the autopilot plays every level instead.
    echo "No display found: the autopilot plays every level headless instead (see README for options)."
    exec "$game" --autopilot --all-levels --vehicle 0
  fi
  echo "No display found: running headless (see README for options)."
  exec "$game" --headless "$@"
fi
exec "$game" "$@"
