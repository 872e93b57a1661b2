#!/usr/bin/env bash
# Two Norvane windows talking through norvane-servent, and the ring picture; run under Xvfb:
#   xvfb-run -a -s "-screen 0 1800x1000x24" tests/servent/take_screenshots.sh BUILD OUTDIR
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd) out=$(mkdir -p "$2" && cd "$2" && pwd)
tmp=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$tmp"' EXIT
for w in a b; do
    NORVANE_SKELETONS="$src/skeleton:$build/skeleton" "$src/scripts/norvane-launcher" --prepare-only --workdir "$tmp/$w"
done
"$build/bin/norvane-servent" --port 0 --data "$tmp/data" 2>"$tmp/servent.log" &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on port" "$tmp/servent.log" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$tmp/servent.log")
"$build/bin/servent_screenshots" "$tmp/a" "$port" alice A1B2C3D4E5F60001 0 "$tmp" "$out/contacts-ring.png" \
    "Привет! Борис, ты в сети?|Сервент у меня свой, на 57777.|Отлично, до связи." &
pids+=($!)
sleep 1
"$build/bin/servent_screenshots" "$tmp/b" "$port" boris 0F1E2D3C4B5A0002 905 "$tmp" - \
    "Да, Алиса, на связи.|Вижу тебя в списке ONLINE." &
pids+=($!)
for _ in $(seq 600); do [ -f "$tmp/alice.ready" ] && [ -f "$tmp/boris.ready" ] && break; sleep 0.2; done
import -window root "$out/servent-two-terminals.png"
touch "$tmp/shot"
for _ in $(seq 300); do [ -f "$tmp/alice.done" ] && [ -f "$tmp/boris.done" ] && break; sleep 0.2; done
cat "$tmp/servent.log"
