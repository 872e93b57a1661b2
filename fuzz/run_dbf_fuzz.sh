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
for s in $SOURCES "$SRC/dbf/tdbf.h" "$SRC/common/texts.h" "$SRC/common/errors.h" "$SRC/common/clock.h" "$0"; do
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

cd "$OUT"
# Scratch tables go to memory when there is a tmpfs: packing syncs its file.
SCRATCH=$OUT
[ -d /dev/shm ] && [ -w /dev/shm ] && SCRATCH=$(mktemp -d /dev/shm/dbf_fuzz.XXXXXX)
export TMPDIR="$SCRATCH"
# LeakSanitizer needs ptrace-like access that some containers deny; check once.
leaks=1
mkdir -p "$OUT/probe"
ASAN_OPTIONS=detect_leaks=1 "$BIN" -runs=1 "$OUT/probe" >/dev/null 2>&1 || leaks=0
[ $leaks = 0 ] && echo "== LeakSanitizer unavailable here; fuzzing without leak checks"
status=0
ASAN_OPTIONS=detect_leaks=$leaks UBSAN_OPTIONS=print_stacktrace=1 \
    "$BIN" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$OUT/" "$OUT/corpus" "$SRC/fuzz/dbf_corpus" || status=$?
rm -rf "$SCRATCH"/dbf_fuzz_*
[ "$SCRATCH" != "$OUT" ] && rmdir "$SCRATCH"
exit $status
