#!/usr/bin/env bash
# norvane --help/--version, the desktop entry, and the launcher laying out a working folder.
set -euo pipefail
norvane=$1 src=$2 build=$3
fail() { echo "FAIL: $*"; exit 1; }

"$norvane" --help | grep -q "Usage: norvane" || fail "--help"
"$norvane" --help | grep -q -- "--servent HOST\[:PORT\]" || fail "--help names --servent"
status=0; "$norvane" work --servent "host:99999" 2>/dev/null || status=$?
[ $status = 2 ] || fail "an unreadable --servent is refused"
"$norvane" --version | grep -Eq '^norvane [0-9]+\.[0-9]+' || fail "--version"
desktop-file-validate "$src/app/resources/norvane.desktop" || fail "desktop entry"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home/pdata"
echo "мой файл" > "$tmp/home/versions.log"
NORVANE_SKELETONS="$src/skeleton:$build/skeleton" "$src/scripts/norvane-launcher" --prepare-only --workdir "$tmp/home"
for d in base base/p2p base/f2f baseib images pdata pdata/logs newhashs coinbase maps maps/worldmap maps/townmap; do
    [ -d "$tmp/home/$d" ] || fail "folder $d missing"
done
[ -f "$tmp/home/pdata/regfile.ini" ] || fail "account file missing"
grep -q "мой файл" "$tmp/home/versions.log" || fail "a user's file was overwritten"
[ -z "$(find "$tmp/home" -name .keep)" ] || fail "skeleton markers copied"
echo "cli: all checks passed"
