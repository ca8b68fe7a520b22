#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target yardmaster
game=build/release/src/engine/app/yardmaster
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "No display found: starting the headless demo instead (see README for options)."
  if [[ " $* " != *" --scene "* ]]; then
    # The game itself opens on the title; headless, show the truck driven through a trigger zone.
    exec "$game" --headless --scene DriveDemo --script tests/fixtures/scripts/drive_demo.txt --seconds 12 "$@"
  fi
  exec "$game" --headless "$@"
fi
exec "$game" "$@"
