# The desktop's efficiency figures that do not depend on the machine's load,
# and their goals: sourced by bench/report.sh (which prints them) and by the
# budget test (which fails past a goal). Needs $build (the build folder),
# $here (the repository) and $work (a scratch folder).

# Instructions of one quiet tick (callgrind), each clock.
goal_tick_instructions=25000
# System calls of one quiet tick (strace), digital clock.
goal_tick_syscalls=10
# ZConfig's instructions as a fraction of QSettings': unchanged 2 KB, 50 KB;
# rewritten 2 KB, 50 KB (bench/zconfig/run-callgrind.sh).
goal_zconfig=(0.20 0.20 0.1667 0.20)
# Wake-ups a second of the idle simulator, display on and off.
goal_wakeups_on=0.2
goal_wakeups_off=0

# What CI holds (tests/budget): the goals. Wake-ups are the one figure that
# is not an exact count (a stray wake-up of the machine lands in it), so its
# budget leaves room for one in 20 s.
budget_tick_instructions=($goal_tick_instructions $goal_tick_instructions $goal_tick_instructions)
budget_tick_syscalls=$goal_tick_syscalls
budget_zconfig=("${goal_zconfig[@]}")
budget_wakeups_on=0.25
budget_wakeups_off=$goal_wakeups_off

# A fixed memory report, so that every tick finds the same figures.
figures_meminfo() {
  local n=0 name
  for name in MemTotal MemFree Buffers Cached SwapCached Active Inactive HighTotal HighFree \
    LowTotal LowFree SwapTotal SwapFree Dirty Writeback; do
    printf '%-16s %8d kB\n' "$name:" $((2000 + n * 7133))
    n=$((n + 1))
  done
}

# A copy of the demo phone for quiet ticks: the shipped default settings with
# the [AM] keys given as KEY=VALUE, system information on, notes off.
# usage: figures_tick_root DIR KEY=VALUE...
figures_tick_root() {
  local root="$1"
  shift
  rm -rf "$root"
  cp -a "$here/data/demo-phone" "$root"
  rm -f "$root/proc/meminfo"
  figures_meminfo >"$root/proc/meminfo"
  awk -v changes="SysInfo=Yes Notes=No $*" '
    BEGIN { n = split(changes, c, " "); for (i = 1; i <= n; i++) { split(c[i], kv, "="); want[kv[1]] = kv[2] } }
    /^\[/ { group = $0 }
    group == "[AM]" && $1 in want { print $1 " = " want[$1]; next }
    { print }
  ' "$here/data/ezxlumobackup.cfg" >"$root/ezxlocal/download/appwrite/setup/ezx_lumora.cfg"
}

# The clocks measured: name and [AM] keys.
figures_clocks=("digital Walltype=Default" "skin Walltype=Wallclock WallclockSelected=01"
                "binary Walltype=Wallclock WallclockSelected=02")

# Instructions of one quiet tick: callgrind over 100 ticks of bench_startup.
# usage: figures_tick_instructions NAME KEY=VALUE...
figures_tick_instructions() {
  local name="$1" ticks=100
  shift
  figures_tick_root "$work/tick-$name" "$@"
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$name" \
    --toggle-collect='quietTicks*' "$build/bench_startup" ticks "$work/tick-$name" "$ticks" \
    >/dev/null 2>"$work/callgrind.$name.log" || { cat "$work/callgrind.$name.log" >&2; return 1; }
  awk -v n="$ticks" '/^(summary|totals):/ { printf "%.0f", $2 / n; exit }' "$work/callgrind.$name"
}

# System calls of one quiet tick, all threads: strace over 100 ticks less the
# same run with none. usage: figures_tick_syscalls NAME KEY=VALUE...
figures_tick_syscalls() {
  local name="$1" n
  shift
  figures_tick_root "$work/calls-$name" "$@"
  for n in 0 100; do
    strace -f -c -o "$work/strace.$name.$n" "$build/bench_startup" ticks "$work/calls-$name" "$n" \
      >/dev/null 2>&1 || { echo "bench_startup ticks failed under strace" >&2; return 1; }
  done
  awk '/ total$/ { calls[FILENAME] = $4 } END { printf "%.1f", (calls[ARGV[2]] - calls[ARGV[1]]) / 100 }' \
    "$work/strace.$name.0" "$work/strace.$name.100"
}

# ZConfig / QSettings instruction ratios, in the order of goal_zconfig.
figures_zconfig() {
  "$here/bench/zconfig/run-callgrind.sh" "$build/bench/zconfig/bench_zconfig" 200 \
    | awk 'NR > 1 { printf "%.3f ", $(NF - 2) / $(NF - 1) }'
}

# --- wake-ups of the idle simulator ---------------------------------------

figures_sim=""

figures_stop_simulator() {
  if [ -n "$figures_sim" ]; then
    kill "$figures_sim" 2>/dev/null || true
    wait "$figures_sim" 2>/dev/null || true
  fi
  figures_sim=""
}

# One line per thread: id, voluntary context switches so far, name.
figures_switches() {
  local t
  for t in /proc/"$figures_sim"/task/*; do
    echo "${t##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null) $(cat "$t/comm" 2>/dev/null)"
  done
}

# Wake-ups per second over SECONDS, "all gui bus": threads that live through
# the whole sample (an idle pool thread that ends is no periodic wake-up).
figures_sample() {
  figures_switches >"$work/before"
  sleep "$1"
  figures_switches >"$work/after"
  awk -v s="$1" -v gui="$figures_sim" '
    NR == FNR { before[$1] = $2; next }
    ($1 in before) { d = $2 - before[$1]; all += d; if ($1 == gui) g += d; if ($3 == "QDBusConnection") b += d }
    END { printf "%.2f %.2f %.2f", all / s, g / s, b / s }
  ' "$work/before" "$work/after"
}

# The idle demo phone's simulator on a session bus, display on then off:
# "all gui bus" wake-ups per second of each. usage: figures_wakeups SECONDS
figures_wakeups() {
  local secs="$1"
  rm -rf "$work/sim"
  cp -a "$here/data/demo-phone" "$work/sim"
  "$build/lumora-sim" --root "$work/sim" </dev/null >"$work/sim.log" 2>&1 &
  figures_sim=$!
  for _ in $(seq 100); do
    grep -q '^Ready' "$work/sim.log" && break
    sleep 0.1
  done
  grep -q '^Ready' "$work/sim.log" || { cat "$work/sim.log" >&2; figures_stop_simulator; return 1; }
  sleep 2
  local on off
  on=$(figures_sample "$secs")
  "$build/lumoractl" --root "$work/sim" display off >/dev/null
  sleep 1
  off=$(figures_sample "$secs")
  figures_stop_simulator
  echo "$on $off"
}
