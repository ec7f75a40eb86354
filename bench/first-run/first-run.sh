#!/usr/bin/env bash
# What the first run of scripts/run costs on this machine, before and after a
# change of the build: both in one run, each from a fresh clone, with an empty
# compiler cache, then a second fresh clone on the cache the first one filled,
# and a rebuild with nothing changed.
#   bench/first-run/first-run.sh OLD_COMMIT [NEW_COMMIT]
# OLD's scripts/setup builds what OLD's scripts/run built; NEW's scripts/run
# names what it builds. The Debian packages must be installed already.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
old=${1:?usage: first-run.sh OLD_COMMIT [NEW_COMMIT]}
new=${2:-HEAD}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumora-first-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/ccache"

clone() { git clone -q "$here" "$work/$1" && git -C "$work/$1" checkout -q "$2"; }
# The targets scripts/run builds at that commit (none named: everything).
run_targets() { sed -n 's|^"$here/scripts/setup"\(.*\)$|\1|p' "$work/$1/scripts/run"; }
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
first() { (cd "$work/$1" && eval "timed scripts/setup $(run_targets "$1")"); }
again() { (cd "$work/$1" && eval "timed scripts/setup $(run_targets "$1")"); }

clone old "$old"
clone new "$new"
t_old=$(first old)
t_old_again=$(again old)
t_new=$(first new)
t_new_again=$(again new)
clone new2 "$new"
t_new2=$(first new2)

printf '%-44s %8s %8s %7s\n' "scripts/run's build" "old s" "new s" "new/old"
printf '%-44s %8.1f %8.1f %7.2f\n' "first run, fresh clone, empty cache" "$t_old" "$t_new" "$(echo "$t_new / $t_old" | bc -l)"
printf '%-44s %8.1f %8.1f %7.2f\n' "again, nothing changed" "$t_old_again" "$t_new_again" "$(echo "$t_new_again / $t_old_again" | bc -l)"
printf '%-44s %8s %8.1f\n' "another fresh clone, cache filled" "-" "$t_new2"
