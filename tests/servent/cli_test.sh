#!/usr/bin/env bash
# norvane-servent --help/--version, refused options, and a start that logs its port and stops on SIGTERM.
set -euo pipefail
servent=$1
fail() { echo "FAIL: $*"; exit 1; }

"$servent" --help | grep -q -- "--port <port>" || fail "--help names --port"
"$servent" --help | grep -q -- "--update <file>" || fail "--help names --update"
"$servent" --version | grep -Eq '^norvane-servent [0-9]+\.[0-9]+' || fail "--version"
status=0; "$servent" --port 99999 2>/dev/null || status=$?
[ $status = 2 ] || fail "an unreadable --port is refused"

tmp=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
status=0; "$servent" --port 0 --data "$tmp/d" --update "$tmp/missing" 2>/dev/null || status=$?
[ $status = 1 ] || fail "a missing --update file is refused"
"$servent" --port 0 --data "$tmp/d" 2>"$tmp/log" &
pid=$!
for _ in $(seq 300); do grep -q "listening on port" "$tmp/log" && break; sleep 0.1; done
grep -q "listening on port" "$tmp/log" || fail "no start line: $(cat "$tmp/log")"
kill -TERM "$pid"
wait "$pid" || fail "SIGTERM ends with a failure"
pid=
[ -f "$tmp/d/msgnum.txt" ] || fail "the message number is not recorded"
echo "servent cli: all checks passed"
