#!/usr/bin/env bash
# Medians of 20 alternating runs of the desktop, a bare window of the same size
# and the same window with one label (fonts loaded), on the same platform
# plugin, and their ratios.
# usage: bench/startup/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-20}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -a "$here/data/demo-phone" "$work/phone"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

for ((i = 0; i < runs; i++)); do
  for mode in minimal label desktop; do
    "$build/bench_startup" "$mode" "$work/phone" 2>/dev/null | tail -n 1 >> "$work/$mode"
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$1" '{ print $c }' "$work/$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mf=$(column 2 minimal); lf=$(column 2 label); df=$(column 2 desktop)
mm=$(column 4 minimal); lm=$(column 4 label); dm=$(column 4 desktop)
echo "first frame (median of $runs, us): bare window $mf, window with a label $lf, desktop $df"
echo "  desktop / bare window $(ratio "$df" "$mf"), desktop / window with a label $(ratio "$df" "$lf")"
echo "private memory (median, KiB): bare window $mm, window with a label $lm, desktop $dm"
echo "  desktop - bare window $((dm - mm)) KiB, desktop - window with a label $((dm - lm)) KiB"
