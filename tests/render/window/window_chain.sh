#!/usr/bin/env bash
# The game in a real window under a virtual X server, played by window_chain.txt: the
# screens must come in the player's order, then the level's pause panel must open on
# Escape and close on the second one. Arguments: the game binary, xvfb-run, a data folder.
set -uo pipefail
game=$1 xvfb=$2 data=$3
here=$(dirname "$0")
rm -rf "$data"
out=$(SDL_AUDIODRIVER=dummy "$xvfb" -a -s "-screen 0 1280x720x24" "$game" --size 960x540 --data-dir "$data" \
      --set AdsReadiness=never --script "$here/window_chain.txt" --watch Canvas/PausePanel 2>&1)
echo "$out"
expected=("scene: MainMenu" "scene: VehicleSelection" "scene: LevelSelection" "scene: Loading" "scene: Level1"
          "watch Canvas/PausePanel = false" "watch Canvas/PausePanel = true" "watch Canvas/PausePanel = false"
          "window: closed after")
line=0
for want in "${expected[@]}"; do
  found=$(echo "$out" | tail -n +$((line + 1)) | grep -n -m1 -F -- "$want" | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "window_chain: missing, in this order: '$want'" >&2
    exit 1
  fi
  line=$((line + found))
done
echo "window_chain: every screen in order, paused and resumed"
