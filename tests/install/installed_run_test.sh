#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program from
# another folder: the files stand in their places, the program names the installed
# content as its default, reads it (a broken scene planted there is found) and
# plays Level 1 with it.
#   installed_run_test.sh CMAKE BUILD_DIR BINDIR CONTENT_DIR DATADIR "ICON_SIZES"
set -euo pipefail
cmake=$1 build=$2 bindir=$3 contentdir=$4 datadir=$5 sizes=$6
tmp=$(cd "$(mktemp -d)" && pwd -P)  # its real path, as the program sees its own
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "install test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
game=$prefix/$bindir/yardmaster
content=$prefix/$contentdir
for f in "$game" "$content/build.json" "$content/settings.json" "$prefix/$datadir/applications/yardmaster.desktop"; do
  [ -f "$f" ] || fail "$f was not installed"
done
[ -x "$game" ] || fail "$game is not executable"
for s in $sizes; do
  icon=$prefix/$datadir/icons/hicolor/${s}x${s}/apps/yardmaster.png
  [ -f "$icon" ] || fail "$icon was not installed"
done
grep -qx 'Exec=yardmaster' "$prefix/$datadir/applications/yardmaster.desktop" || fail "the menu entry does not start yardmaster"
grep -qx 'Icon=yardmaster' "$prefix/$datadir/applications/yardmaster.desktop" || fail "the menu entry has no icon of ours"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
help=$("$game" --help)
grep -qF "(default: $content)" <<<"$help" || fail "--help does not name $content as the default content folder:
$help"

# A scene file that exists only in the installed copy: the check must read that copy.
echo '{ not json' > "$content/scenes/OnlyInstalled.json"
if out=$("$game" check-scenes 2>&1); then fail "check-scenes passed, so it did not read $content:
$out"; fi
grep -q 'OnlyInstalled.json' <<<"$out" || fail "check-scenes did not read $content:
$out"
rm "$content/scenes/OnlyInstalled.json"
out=$("$game" check-scenes 2>&1) || fail "check-scenes of the installed content failed:
$out"

out=$("$game" --level 1 --autopilot --data-dir "$tmp/data" 2>&1) || fail "the installed Level 1 run failed:
$out"
grep -q '^Level1: complete' <<<"$out" || fail "the installed Level 1 run did not complete:
$out"
echo "installed into $prefix: $(grep '^Level1:' <<<"$out")"
