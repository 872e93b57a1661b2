#!/bin/sh
# Builds the network fuzzer (framer + dispatcher) with clang's libFuzzer and runs it for a fixed time.
#   run_net_fuzz.sh SOURCE_DIR BUILD_DIR SECONDS
# New inputs gather in BUILD_DIR/corpus; a crash leaves BUILD_DIR/crash-* and fails.
set -eu
SRC=$1
OUT=$2
SECONDS_TO_RUN=${3:-30}
CXX=${FUZZ_CXX:-clang++-14}
MOC=${MOC:-/usr/lib/qt6/libexec/moc}
command -v "$CXX" >/dev/null || { echo "$CXX not found (Debian packages clang-14, libclang-rt-14-dev)" >&2; exit 1; }
[ -x "$MOC" ] || { echo "moc not found at $MOC (Debian package qt6-base-dev-tools)" >&2; exit 1; }
mkdir -p "$OUT/corpus" "$OUT/moc"

QOBJECTS="net/chatstore.h net/dispatcher.h net/peertables.h net/transfer.h"
SOURCES="$SRC/fuzz/net_fuzz.cpp"
for f in protocol streamframer dispatcher chatstore chatdata peertables transfer toneplayer; do
    SOURCES="$SOURCES $SRC/net/$f.cpp"
done
SOURCES="$SOURCES $SRC/knowledge/infoblocktable.cpp $SRC/knowledge/sections.cpp $SRC/dbf/tdbf.cpp $SRC/mining/tone.cpp"
for f in texts errors dates paths guard; do
    SOURCES="$SOURCES $SRC/common/$f.cpp"
done
BIN=$OUT/net_fuzz
rebuild=0
[ -x "$BIN" ] || rebuild=1
for s in $SOURCES "$SRC"/net/*.h "$SRC"/common/*.h "$SRC/knowledge/infoblocktable.h" "$SRC/dbf/tdbf.h" "$0" "$SRC/fuzz/fuzz_common.sh"; do
    [ "$s" -nt "$BIN" ] && rebuild=1
done
if [ $rebuild = 1 ]; then
    echo "== building $BIN"
    MOCS=""
    for h in $QOBJECTS; do
        m="$OUT/moc/moc_$(basename "$h" .h).cpp"
        "$MOC" -I"$SRC" "$SRC/$h" -o "$m"
        MOCS="$MOCS $m"
    done
    # shellcheck disable=SC2046,SC2086
    "$CXX" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DQT_NO_CAST_FROM_ASCII -I"$SRC" $(pkg-config --cflags Qt6Core Qt6Network) \
        $SOURCES $MOCS -o "$BIN.new" $(pkg-config --libs Qt6Core Qt6Network)
    mv "$BIN.new" "$BIN"
fi

. "$SRC/fuzz/fuzz_common.sh"
status=0
run_fuzzer net 8192 || status=$?
exit $status
