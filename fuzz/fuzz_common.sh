# What both fuzz runners share; sourced by them after they have built $BIN.
#   run_fuzzer NAME MAX_LEN   runs $BIN in $OUT for $SECONDS_TO_RUN seconds over $OUT/corpus
#                             and $SRC/fuzz/NAME_corpus; returns the fuzzer's status.

run_fuzzer() {
    name=$1
    max_len=$2
    cd "$OUT"
    # Scratch files go to memory when there is a tmpfs: a table's pack syncs its file.
    SCRATCH=$OUT
    [ -d /dev/shm ] && [ -w /dev/shm ] && SCRATCH=$(mktemp -d "/dev/shm/${name}_fuzz.XXXXXX")
    export TMPDIR="$SCRATCH"
    # LeakSanitizer needs ptrace-like access that some containers deny; check once.
    leaks=1
    mkdir -p "$OUT/probe"
    ASAN_OPTIONS=detect_leaks=1 "$BIN" -runs=1 "$OUT/probe" >/dev/null 2>&1 || leaks=0
    [ $leaks = 0 ] && echo "== LeakSanitizer unavailable here; fuzzing without leak checks"
    status=0
    QT_LOGGING_RULES="*.debug=false;*.warning=false" ASAN_OPTIONS=detect_leaks=$leaks UBSAN_OPTIONS=print_stacktrace=1 \
        "$BIN" -max_total_time="$SECONDS_TO_RUN" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$OUT/" "$OUT/corpus" "$SRC/fuzz/${name}_corpus" || status=$?
    rm -rf "$SCRATCH/${name}_fuzz_"*
    [ "$SCRATCH" != "$OUT" ] && rmdir "$SCRATCH"
    return $status
}
