#!/usr/bin/env bash
# Instructions per call of each display case under callgrind, counted only
# inside bench_round (the warm-up and the set-up are left out).
# Usage: run-callgrind.sh [BENCH_BINARY] [CALLS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bench="${1:-$here/build/bench/display/bench_display}"
n="${2:-50}"
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
[ -x "$bench" ] || { echo "no benchmark binary at $bench (build target bench_display)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$bench" --prepare "$work"
# Settings files written a moment ago are compared byte for byte by the
# settings cache; let them settle as they would on a phone.
sleep 3.2

printf '%-16s %14s %14s\n' "case (x$n)" "Ir total" "Ir per call"
for c in tick-digital tick-skin tick-binary recargar-same recargar analogclock; do
  out="$work/callgrind.$c"
  QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='*bench_round*' "$bench" --run "$work" "$c" "$n" >/dev/null 2>"$out.log" \
    || { cat "$out.log" >&2; exit 1; }
  ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
  awk -v c="$c" -v ir="$ir" -v n="$n" 'BEGIN { printf "%-16s %14d %14d\n", c, ir, ir / n }'
done
