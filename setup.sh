#!/usr/bin/env bash
# Sets up Norvane on a Debian 12 machine: installs missing packages, builds,
# lays out the working folder, then either starts Norvane or runs every test.
#
#   ./setup.sh run  [norvane arguments]   set up and start Norvane
#   ./setup.sh servent [servent arguments] set up and start norvane-servent (never started by "run")
#   ./setup.sh test                       set up and run the whole test suite
#   ./setup.sh sanitize                   the test suite again, built with AddressSanitizer
#                                         and UndefinedBehaviorSanitizer (in ./build-sanitize)
#
# NORVANE_HOME chooses the working folder (default ~/.local/share/norvane),
# NORVANE_BUILD the build folder (default ./build).
set -euo pipefail
cd "$(dirname "$0")"
SRC=$PWD
BUILD=${NORVANE_BUILD:-$SRC/build}
HOME_DIR=${NORVANE_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/norvane}
mode=${1:-run}
[ $# -gt 0 ] && shift

install_packages() {
    local missing=()
    while read -r pkg; do
        pkg=${pkg%%#*}; pkg=$(echo "$pkg" | xargs)
        [ -z "$pkg" ] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < scripts/debian-packages.txt
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]
build() {
    local dir=$1; shift
    local werror=OFF
    [ -n "${CI:-}" ] && werror=ON
    echo "== building in $dir"
    cmake -S "$SRC" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_WERROR=$werror "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

layout() {
    echo "== working folder $HOME_DIR"
    NORVANE_SKELETONS="$SRC/skeleton:$BUILD/skeleton" \
        "$SRC/scripts/norvane-launcher" --prepare-only --workdir "$HOME_DIR"
}

install_packages
case "$mode" in
    run|test|servent)
        build "$BUILD"
        layout ;;
esac
case "$mode" in
    run)
        exec env NORVANE_SKELETONS="$SRC/skeleton:$BUILD/skeleton" NORVANE_PROGRAM="$BUILD/bin/norvane" \
            "$SRC/scripts/norvane-launcher" --workdir "$HOME_DIR" "$@"
        ;;
    servent)
        exec "$BUILD/bin/norvane-servent" "$@"
        ;;
    test)
        echo "== running tests"
        ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 900
        ;;
    sanitize)
        # The fuzz target builds its own sanitized libFuzzer binary: not again here.  The plain
        # build compiles file by file (each file's includes stay honest); this one batches
        # files per target, which halves its time.
        start=$SECONDS
        build "$SRC/build-sanitize" -DNORVANE_SANITIZE=ON -DNORVANE_BUILD_BENCH=OFF \
            -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
        echo "== sanitized build took $((SECONDS - start)) s"
        echo "== running tests under AddressSanitizer and UndefinedBehaviorSanitizer"
        ctest --test-dir "$SRC/build-sanitize" --output-on-failure --parallel "$(nproc)" --timeout 900 \
            --label-exclude fuzz
        ;;
    *)
        echo "usage: $0 run|servent|test|sanitize" >&2; exit 2 ;;
esac
