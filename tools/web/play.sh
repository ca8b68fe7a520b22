#!/usr/bin/env bash
# Builds the web version and serves it on this machine; open the printed address in a browser.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web/build.sh
port=${PORT:-8080}
echo "Yardmaster on http://127.0.0.1:$port/ (Ctrl+C stops)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
