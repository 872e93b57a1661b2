#!/bin/sh
# Builds the dBase table fuzzer with clang's libFuzzer and runs it for a fixed time.
#   run_dbf_fuzz.sh SOURCE_DIR BUILD_DIR SECONDS
# New inputs gather in BUILD_DIR/corpus; a crash leaves BUILD_DIR/crash-* and fails.
set -eu
SRC=$1
OUT=$2
SECONDS_TO_RUN=${3:-45}
CXX=${FUZZ_CXX:-clang++-14}
command -v "$CXX" >/dev/null || { echo "$CXX not found (Debian packages clang-14, libclang-rt-14-dev)" >&2; exit 1; }
mkdir -p "$OUT/corpus"

SOURCES="$SRC/fuzz/dbf_fuzz.cpp $SRC/dbf/tdbf.cpp $SRC/common/texts.cpp $SRC/common/errors.cpp $SRC/common/dates.cpp"
BIN=$OUT/dbf_fuzz
rebuild=0
[ -x "$BIN" ] || rebuild=1
for s in $SOURCES "$SRC/dbf/tdbf.h" "$SRC/common/texts.h" "$SRC/common/errors.h" "$SRC/common/clock.h" "$0" "$SRC/fuzz/fuzz_common.sh"; do
    [ "$s" -nt "$BIN" ] && rebuild=1
done
if [ $rebuild = 1 ]; then
    echo "== building $BIN"
    # shellcheck disable=SC2046,SC2086
    "$CXX" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DQT_NO_CAST_FROM_ASCII -I"$SRC" $(pkg-config --cflags Qt6Core) \
        $SOURCES -o "$BIN.new" $(pkg-config --libs Qt6Core)
    mv "$BIN.new" "$BIN"
fi

. "$SRC/fuzz/fuzz_common.sh"
status=0
run_fuzzer dbf 4096 || status=$?
exit $status
