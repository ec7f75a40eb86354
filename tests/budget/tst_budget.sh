#!/usr/bin/env bash
# tst_budget.sh SOURCE BUILD
# Measures the figures of bench/figures.sh and fails when one is past its
# budget. Instruction and call counts are the same on any machine and under
# any load; the wake-ups are counted over a whole sample.
set -euo pipefail
here="$1"
build="$2"
for tool in valgrind strace; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'figures_stop_simulator; rm -rf "$work"' EXIT
. "$here/bench/figures.sh"

failed=0
# check WHAT MEASURED BUDGET: fails when MEASURED is past BUDGET.
check() {
  if awk -v m="$2" -v b="$3" 'BEGIN { exit !(m <= b) }'; then
    echo "PASS: $1: $2 (budget $3)"
  else
    echo "FAIL: $1: $2 (budget $3)"
    failed=1
  fi
}

for i in "${!figures_clocks[@]}"; do
  read -r -a args <<<"${figures_clocks[$i]}"
  check "quiet tick instructions, ${args[0]}" "$(figures_tick_instructions "${args[@]}")" \
    "${budget_tick_instructions[$i]}"
done

read -r -a args <<<"${figures_clocks[0]}"
check "quiet tick system calls, ${args[0]}" "$(figures_tick_syscalls "${args[@]}")" \
  "$budget_tick_syscalls"

cases=("unchanged 2 KB" "unchanged 50 KB" "rewritten 2 KB" "rewritten 50 KB")
ratios=($(figures_zconfig))
for i in "${!cases[@]}"; do
  check "ZConfig / QSettings instructions, ${cases[$i]}" "${ratios[$i]}" "${budget_zconfig[$i]}"
done

# The simulator and lumoractl meet on a session bus of their own.
wakeups=($(dbus-run-session -- bash -c ". '$here/bench/figures.sh'; build='$build' here='$here' work='$work' figures_wakeups 20"))
check "wake-ups a second, display on" "${wakeups[0]}" "$budget_wakeups_on"
check "wake-ups a second, display off" "${wakeups[3]}" "$budget_wakeups_off"

exit "$failed"
