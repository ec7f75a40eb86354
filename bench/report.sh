#!/usr/bin/env bash
# The desktop's efficiency figures side by side, from one run:
#  - wake-ups per second of the whole lumora-sim process (voluntary context
#    switches of all its threads) with the display on and nothing happening,
#    then with the display off;
#  - instructions of one quiet tick through ScreenX::Clocktick under callgrind
#    (clock standing still, fixed memory report, system information shown,
#    notes off) for the digital clock, clock skin "01" and binary skin "02";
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

for tool in valgrind awk; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
for bin in lumora-sim lumoractl bench_startup; do
  [ -x "$build/$bin" ] || { echo "no $build/$bin (build it first)" >&2; exit 1; }
done

work="$(mktemp -d)"
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- wake-ups -------------------------------------------------------------

# One line per thread: id, voluntary context switches so far, name.
switches() {
  local t
  for t in /proc/"$sim"/task/*; do
    echo "${t##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null) $(cat "$t/comm" 2>/dev/null)"
  done
}

# Wake-ups per second over SECONDS, "all gui bus": threads that live through
# the whole sample (an idle pool thread that ends is no periodic wake-up).
sample() {
  switches >"$work/before"
  sleep "$secs"
  switches >"$work/after"
  awk -v s="$secs" -v gui="$sim" '
    NR == FNR { before[$1] = $2; next }
    ($1 in before) { d = $2 - before[$1]; all += d; if ($1 == gui) g += d; if ($3 == "QDBusConnection") b += d }
    END { printf "%.2f %.2f %.2f", all / s, g / s, b / s }
  ' "$work/before" "$work/after"
}

cp -a "$here/data/demo-phone" "$work/sim"
"$build/lumora-sim" --root "$work/sim" </dev/null >"$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 100); do
  grep -q '^Ready' "$work/sim.log" && break
  sleep 0.1
done
grep -q '^Ready' "$work/sim.log" || { cat "$work/sim.log" >&2; exit 1; }
sleep 2
on=($(sample))
"$build/lumoractl" --root "$work/sim" display off >/dev/null
sleep 1
off=($(sample))
kill "$sim"
wait "$sim" 2>/dev/null || true
sim=""

# --- quiet ticks ----------------------------------------------------------

ticks=100
meminfo() {
  local n=0 name
  for name in MemTotal MemFree Buffers Cached SwapCached Active Inactive HighTotal HighFree \
    LowTotal LowFree SwapTotal SwapFree Dirty Writeback; do
    printf '%-16s %8d kB\n' "$name:" $((2000 + n * 7133))
    n=$((n + 1))
  done
}

# The shipped default settings with the [AM] keys given as KEY=VALUE.
settings() {
  awk -v changes="$*" '
    BEGIN { n = split(changes, c, " "); for (i = 1; i <= n; i++) { split(c[i], kv, "="); want[kv[1]] = kv[2] } }
    /^\[/ { group = $0 }
    group == "[AM]" && $1 in want { print $1 " = " want[$1]; seen[$1] = 1; next }
    { print }
  ' "$here/data/ezxlumobackup.cfg"
}

tick() { # NAME AM-KEYS...
  local name="$1" root="$work/tick-$1"
  shift
  cp -a "$here/data/demo-phone" "$root"
  rm -f "$root/proc/meminfo"
  meminfo >"$root/proc/meminfo"
  settings SysInfo=Yes Notes=No "$@" >"$root/ezxlocal/download/appwrite/setup/ezx_lumora.cfg"
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$name" \
    --toggle-collect='quietTicks*' "$build/bench_startup" ticks "$root" "$ticks" \
    >/dev/null 2>"$work/callgrind.$name.log" || { cat "$work/callgrind.$name.log" >&2; exit 1; }
  awk -v n="$ticks" '/^(summary|totals):/ { printf "%.0f", $2 / n; exit }' "$work/callgrind.$name"
}

digital=$(tick digital Walltype=Default)
skin=$(tick skin Walltype=Wallclock WallclockSelected=01)
binary=$(tick binary Walltype=Wallclock WallclockSelected=02)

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
label=$(awk '{ print $2 }' "$work/label" | median)
desktop=$(awk '{ print $2 }' "$work/desktop" | median)
ratio=$(paste "$work/label" "$work/desktop" | awk '{ print $6 / $2 }' | median | awk '{ printf "%.2f", $1 }')

# --- the table ------------------------------------------------------------

k() { awk -v v="$1" 'BEGIN { printf "%.1fk", v / 1000 }'; }
printf '%-58s %-28s %s\n' "figure" "measured" "goal"
printf '%-58s %-28s %s\n' "wake-ups/s, display on, nothing happening (GUI, bus)" \
  "${on[0]} (${on[1]}, ${on[2]})" "0.2 (the tick alone)"
printf '%-58s %-28s %s\n' "wake-ups/s, display off" "${off[0]}" "0"
printf '%-58s %-28s %s\n' "quiet tick, instructions: digital / skin 01 / binary 02" \
  "$(k "$digital") / $(k "$skin") / $(k "$binary")" "<= 50k each"
printf '%-58s %-28s %s\n' "start-up to first frame, desktop / window with a label" \
  "$ratio (medians $desktop / $label us)" "<= 1.25"
