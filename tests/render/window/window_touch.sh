#!/usr/bin/env bash
# The game in a real window under a virtual X server, Level 1 driven into its bay by
# window_touch.txt's fingers, which reach the game as the window's finger events.
# Arguments: the game binary, xvfb-run, a data folder.
set -uo pipefail
game=$1 xvfb=$2 data=$3
here=$(dirname "$0")
rm -rf "$data"
out=$(SDL_AUDIODRIVER=dummy "$xvfb" -a -s "-screen 0 1280x720x24" "$game" --size 960x540 --data-dir "$data" \
      --set AdsReadiness=never --script "$here/window_touch.txt" 2>&1)
echo "$out" | grep -v '^Parked$'
for want in "scene: Level1" "scene: LevelComplete"; do
  if ! echo "$out" | grep -q -F -x -- "$want"; then
    echo "window_touch: missing '$want'" >&2
    exit 1
  fi
done
echo "window_touch: Level 1 completed by fingers"
