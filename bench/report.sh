#!/usr/bin/env bash
# The desktop's efficiency figures side by side, from one run:
#  - wake-ups per second of the whole lumora-sim process (voluntary context
#    switches of all its threads) with the display on and nothing happening,
#    then with the display off;
#  - instructions of one quiet tick through ScreenX::Clocktick under callgrind
#    (clock standing still, fixed memory report, system information shown,
#    notes off) for the digital clock, clock skin "01" and binary skin "02";
#  - system calls of one quiet tick (strace), digital clock;
#  - ZConfig's instructions against QSettings' (bench/zconfig/run-callgrind.sh);
#  - start-up to the first frame, desktop / window with one label: each desktop
#    run is divided by the label run just before it, on the same platform
#    plugin, and the median of these ratios is taken (a slow spell of the
#    machine then slows both sides of a ratio, not one side of the medians).
# usage: bench/report.sh [BUILD_DIR] [SECONDS] [RUNS]
#   SECONDS: length of each wake-up sample (default 30); RUNS: start-up pairs (40)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
secs="${2:-30}"
runs="${3:-40}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# The simulator and lumoractl talk over a session bus: make a private one.
if [ -z "${LUMORA_REPORT_BUS:-}" ]; then
  export LUMORA_REPORT_BUS=1
  exec dbus-run-session -- "$0" "$build" "$secs" "$runs"
fi

for tool in valgrind strace awk; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
for bin in lumora-sim lumoractl bench_startup bench/zconfig/bench_zconfig; do
  [ -x "$build/$bin" ] || { echo "no $build/$bin (build it first)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'figures_stop_simulator; rm -rf "$work"' EXIT
. "$here/bench/figures.sh"

# --- wake-ups -------------------------------------------------------------

wakeups=($(figures_wakeups "$secs"))
on=("${wakeups[@]:0:3}")
off=("${wakeups[@]:3:3}")

# --- quiet ticks, system calls, ZConfig ---------------------------------

read -r -a digital_args <<<"${figures_clocks[0]}"
tick=()
for clock in "${figures_clocks[@]}"; do
  read -r -a args <<<"$clock"
  tick+=("$(figures_tick_instructions "${args[@]}")")
done
calls=$(figures_tick_syscalls "${digital_args[@]}")
zconfig=($(figures_zconfig))

# --- start-up -------------------------------------------------------------

cp -a "$here/data/demo-phone" "$work/start"
for ((i = 0; i < runs; i++)); do
  for mode in label desktop; do
    "$build/bench_startup" "$mode" "$work/start" 2>/dev/null | tail -n 1 >>"$work/$mode"
  done
done
[ "$(wc -l <"$work/label")" -eq "$runs" ] && [ "$(wc -l <"$work/desktop")" -eq "$runs" ] \
  || { echo "a start-up run printed nothing" >&2; exit 1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Lines read "first_frame_us N private_kb M pictures_us P": the desktop's
# first frame over the label's, pair by pair.
label=$(awk '{ print $2 }' "$work/label" | median)
desktop=$(awk '{ print $2 }' "$work/desktop" | median)
ratio=$(paste -d ' ' "$work/label" "$work/desktop" | awk '{ print $8 / $2 }' | median | awk '{ printf "%.2f", $1 }')

# --- the table ------------------------------------------------------------

k() { awk -v v="$1" 'BEGIN { printf "%.1fk", v / 1000 }'; }
fraction() { awk -v v="$1" 'BEGIN { printf "1/%.1f", 1 / v }'; }
printf '%-58s %-28s %s\n' "figure" "measured" "goal"
printf '%-58s %-28s %s\n' "wake-ups/s, display on, nothing happening (GUI, bus)" \
  "${on[0]} (${on[1]}, ${on[2]})" "$goal_wakeups_on (the tick alone)"
printf '%-58s %-28s %s\n' "wake-ups/s, display off" "${off[0]}" "$goal_wakeups_off"
printf '%-58s %-28s %s\n' "quiet tick, instructions: digital / skin 01 / binary 02" \
  "$(k "${tick[0]}") / $(k "${tick[1]}") / $(k "${tick[2]}")" "<= $(k "$goal_tick_instructions") each"
printf '%-58s %-28s %s\n' "quiet tick, system calls (digital)" "$calls" "<= $goal_tick_syscalls"
printf '%-58s %-28s %s\n' "ZConfig / QSettings instructions, unchanged 2 KB / 50 KB" \
  "$(fraction "${zconfig[0]}") / $(fraction "${zconfig[1]}")" \
  "<= $(fraction "${goal_zconfig[0]}") / $(fraction "${goal_zconfig[1]}")"
printf '%-58s %-28s %s\n' "ZConfig / QSettings instructions, rewritten 2 KB / 50 KB" \
  "$(fraction "${zconfig[2]}") / $(fraction "${zconfig[3]}")" \
  "<= $(fraction "${goal_zconfig[2]}") / $(fraction "${goal_zconfig[3]}")"
printf '%-58s %-28s %s\n' "start-up to first frame, desktop / window with a label" \
  "$ratio (medians $desktop / $label us)" "<= 1.10"
