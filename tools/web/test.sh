#!/usr/bin/env bash
# The web build played in headless Chromium as an 800x360 (x3) landscape phone with touch:
# title, consent, main menu, garage, level selection, Level 1 driven by fingers on the wheel
# scheme's controls into its bay, the complete screen, then a reload that still has the saves.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web/build.sh
/usr/bin/python3 tools/web/browser_test.py build/web build/web-test
