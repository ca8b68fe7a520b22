#!/usr/bin/env bash
# Sets up, builds and runs every test; ends with ctest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
export SDL_AUDIODRIVER=dummy
ctest --preset release -j"$(nproc)"
