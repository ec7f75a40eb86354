#!/bin/sh
# tst_install.sh SOURCE BUILD VERSION
# Installs BUILD into a temporary DESTDIR, then runs the installed programs in a
# mount namespace where SOURCE and BUILD are empty: a program that still reads
# anything from either shows it here. What they print is compared with what
# the programs of the build folder print for the same runs.
set -eu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run_programs BIN OUT: the runs compared, by the programs in BIN, into OUT.
run_programs() {
    bin=$1 out=$2
    mkdir -p "$out"
    # From $PATH, as a user starts them: argv[0] then names no folder.
    PATH="$bin:$PATH"
    for program in lumora lumora-sim lumoractl lumora-skin; do
        "$program" --version >"$out/$program.version" || fail "$program --version"
        "$program" --help >"$out/$program.help" || fail "$program --help"
    done
    lumoractl help >"$out/lumoractl.out" || fail "lumoractl help"
    for skin in "$skins"/*; do
        name=$(basename "$skin")
        status=0
        (cd "$skins" && lumora-skin check "$name") >"$out/check-$name.out" 2>&1 || status=$?
        echo "exit $status" >>"$out/check-$name.out"
    done
    # Skin 01 draws the shipped base picture and shows no host memory figures.
    rm -rf "$work/skin"
    cp -R "$skins/01" "$work/skin"
    lumora-skin sheet "$work/skin" "$out/sheet.png" --times "12:30" --bar Top \
        >"$out/sheet.log" 2>&1 || { cat "$out/sheet.log"; fail "lumora-skin sheet"; }
    dbus-run-session -- lumora-sim --clock "2024-03-05 12:05:00" --keys F9 \
        --screenshot "$out/screen.png" --dump >"$out/sim.out" 2>&1 \
        || { cat "$out/sim.out"; fail "lumora-sim --screenshot"; }
    grep '^{' "$out/sim.out" >"$out/dump" || fail "lumora-sim printed no dump"
}

# A home, temporary and runtime folder of the test's own, none of them inside
# the folders that get hidden.
isolate() {
    export HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
    export QT_QPA_PLATFORM=offscreen
    unset DBUS_SESSION_BUS_ADDRESS LUMORA_PHONE_ROOT
    mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    cd "$work"
}

if [ "${1:-}" = --hidden ]; then
    # In the namespace: SOURCE and BUILD become empty folders.
    src=$2 build=$3 work=$4
    for dir in "$build" "$src"; do
        # A folder inside one already hidden is gone with it.
        [ -d "$dir" ] && mount -t tmpfs -o size=64k,mode=0755 lumora-hidden "$dir"
    done
    for dir in "$build" "$src"; do
        [ ! -e "$dir" ] || [ -z "$(ls -A "$dir")" ] || fail "cannot hide $dir"
    done
    skins="$work/root/usr/share/lumora/screen"
    isolate
    run_programs "$work/root/usr/bin" "$work/installed"
    exit 0
fi

self=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")
src=$(cd "$1" && pwd -P)
build=$(cd "$2" && pwd -P)
version=$3
cd /
base=$(cd "${TMPDIR:-/tmp}" && pwd -P)
case "$base/" in "$src"/* | "$build"/*) base=/tmp ;; esac
work=$(mktemp -d "$base/tst_install.XXXXXX")
trap 'rm -rf "$work"' EXIT

if unshare -m true 2>/dev/null; then
    hide="unshare -m"
elif unshare -rm true 2>/dev/null; then
    hide="unshare -rm"
else
    echo "SKIP: no mount namespace here to hide the source and build folders" >&2
    exit 77
fi

DESTDIR="$work/root" cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1 \
    || { cat "$work/install.log"; fail "cmake --install"; }
# Nothing installed may name the folders it was built in.
if grep -rlF -e "$src" -e "$build" "$work/root"; then
    fail "installed files name $src or $build"
fi

skins="$src/data/screen"
(isolate && run_programs "$build" "$work/built")
$hide "$self" --hidden "$src" "$build" "$work"

cd "$work"
for program in lumora lumora-sim lumoractl lumora-skin; do
    [ "$(cat installed/$program.version)" = "$program $version" ] \
        || fail "$program --version: $(cat installed/$program.version)"
    [ -s "installed/$program.help" ] || fail "$program --help printed nothing"
    gzip -t "root/usr/share/man/man1/$program.1.gz" || fail "no manual page for $program"
done
grep -q '^usage: lumoractl' installed/lumoractl.out || fail "lumoractl help: no usage"
grep -q '"name": "timeLabel".*"text": "12:05pm"' installed/dump || fail "no clock in the dump"
# A 240 x 320 PNG: the width and height of its header chunk.
[ "$(od -An -tx1 -j16 -N8 installed/screen.png | tr -d ' \n')" = 000000f000000140 ] \
    || fail "the screenshot is not a 240 x 320 PNG"
for file in built/*; do
    case "$file" in built/sim.out | built/sheet.log) continue ;; esac
    cmp -s "$file" "installed/${file#built/}" \
        || { diff "$file" "installed/${file#built/}" | head -20; fail "installed ${file#built/} differs from the build's"; }
done
echo "PASS: the installed programs run with the source and build folders hidden"
