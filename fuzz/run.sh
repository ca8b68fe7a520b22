#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (ASan + UBSan) and runs each for
# SECONDS (default 60), seeded from content/ and tests/fixtures/. A crash
# fails the run; its input is copied to fuzz/regressions/<harness>/ so the
# normal test suite replays it from then on (commit it with the fix).
#   bash fuzz/run.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(scene prefab build_list settings input_script animator_controller)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; skipping the fuzzers"
  exit 0
fi
if [ -z "${YM_FUZZ_PREBUILT:-}" ]; then  # set when the fuzzers are built already (parallel runs)
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${harnesses[@]}")
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seed() {  # harness -> seed files
  case "$1" in
    scene) find content/scenes tests/fixtures -name '*.json' -path '*scenes*' ;;
    prefab) find tests/fixtures -name '*.json' -path '*prefabs*' ;;
    build_list) find content tests/fixtures -name build.json ;;
    settings) find content tests/fixtures -name settings.json ;;
    input_script) find tests/fixtures/scripts -type f ;;
    animator_controller) find content/anim tests/fixtures -name '*.json' -path '*anim/*' ;;
  esac
}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for h in "${harnesses[@]}"; do
  mkdir -p "$work/$h/corpus" "$work/$h/seeds" "$work/$h/crashes"
  seed "$h" | while read -r f; do cp "$f" "$work/$h/seeds/$(echo "$f" | tr / _)"; done
  cp fuzz/regressions/"$h"/* "$work/$h/seeds/" 2>/dev/null || true
  log="$work/$h.log"
  if build/fuzz/fuzz/fuzz_"$h" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
       -artifact_prefix="$work/$h/crashes/" -print_final_stats=1 \
       "$work/$h/corpus" "$work/$h/seeds" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz_$h: ${seconds} s, $runs runs, no crash"
  else
    failed=1
    echo "fuzz_$h: CRASH; the input is kept in fuzz/regressions/$h/" >&2
    grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -5 >&2 || true
    mkdir -p fuzz/regressions/"$h"
    for c in "$work/$h/crashes/"*; do [ -f "$c" ] && cp "$c" fuzz/regressions/"$h"/; done
  fi
done
exit $failed
