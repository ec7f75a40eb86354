#!/usr/bin/env bash
# Instruction counts of ZConfig and QSettings for each benchmark case, under
# callgrind, collected only inside one round (bench_round_*), rewrites excluded.
# Usage: run-callgrind.sh [BENCH_BINARY] [ITERATIONS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bench="${1:-$here/build/bench/zconfig/bench_zconfig}"
n="${2:-200}"
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
[ -x "$bench" ] || { echo "no benchmark binary at $bench (build target bench_zconfig)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" --prepare "$work"
# Files written less than a few seconds ago are compared byte for byte; let
# the "unchanged" ones settle first.
sleep 3.2

count() { # impl size mode -> instructions inside the rounds
  local out="$work/callgrind.$1.$2.$3"
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="bench_round_$1" \
    "$bench" --run "$work" "$1" "$2" "$3" "$n" >/dev/null 2>"$out.log" \
    || { cat "$out.log" >&2; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

printf '%-24s %16s %16s %11s\n' "case (x$n rounds)" "ZConfig Ir" "QSettings Ir" "QS/ZConfig"
for mode in unchanged rewritten; do
  for size in 2k 50k; do
    z=$(count zconfig "$size" "$mode")
    q=$(count qsettings "$size" "$mode")
    label="($([ "$mode" = unchanged ] && echo a || echo b)) $mode $size"
    awk -v l="$label" -v z="$z" -v q="$q" 'BEGIN { printf "%-24s %16d %16d %11.2f\n", l, z, q, q / z }'
  done
done
