#!/usr/bin/env bash
# Pictures at the size they are shown, from one run, each figure a ratio
# against the same run with the theme's wallpaper or the demo icons:
#  - peak memory of lumora-sim (maximum resident set) with a 4K JPEG, a 4K
#    progressive JPEG and a 48 MP JPEG wallpaper / with the theme's wallpaper
#    (median of RUNS each);
#  - start-up to the first frame with the 48 MP wallpaper / with the theme's
#    (median of the per-pair ratios of RUNS pairs, each pair run back to back),
#    on both cores and on one; and to the frame with every picture on screen
#    (the photo still decoding on the other core comes after the first frame);
#  - the same two on a restart, when the photo fitted at the last start is
#    kept beside the settings (the first figures remove it before each run);
#  - one Right press in the main menu, and on the icon bar, with every menu
#    and program icon of the theme a 5500 x 5500 PNG / with the demo icons
#    (median press of each);
#  - a slideshow of 4K photos: resident memory after 50 steps / after 10.
# The pictures are made for the run (bench_pictures make), not kept in the sources.
# usage: bench/pictures/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
runs="${2:-9}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

if [ -z "${LUMORA_PICTURES_BUS:-}" ]; then
  export LUMORA_PICTURES_BUS=1
  exec dbus-run-session -- "$0" "$build" "$runs"
fi
for bin in lumora-sim bench_startup bench_pictures; do
  [ -x "$build/$bin" ] || { echo "no $build/$bin (build it first)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "taskset is not installed (util-linux)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench_pictures" make "$work/pictures"

# phone NAME [SETTINGS...]: a copy of the demo phone with the run's pictures
# in /mmc/mmca1/bench and the shipped settings, SETTINGS lines appended
# ("[AM]", "Wall = ..."; a later key wins).
phone() {
  local root="$work/$1"
  shift
  cp -a "$here/data/demo-phone" "$root"
  cp -al "$work/pictures" "$root/mmc/mmca1/bench"
  { cat "$here/data/ezxlumobackup.cfg"; printf '%s\n' "" "$@"; } \
    >"$root/ezxlocal/download/appwrite/setup/ezx_lumora.cfg"
  echo "$root"
}
wall() { phone "$1" "[AM]" "Walltype = Wallchanger" "Wall = $2"; }

# The photo fitted to the screen, kept by a start for the next one.
kept=/ezxlocal/download/appwrite/setup/ezx_lumora_wall.png
# restart ROOT: one start that keeps the fitted photo, as the last one would have.
restart() {
  "$build/lumora-sim" --root "$1" --quit-after 1000 >/dev/null 2>&1 </dev/null
  [ -f "$1$kept" ] || { echo "no kept picture in $1" >&2; exit 1; }
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# --- peak memory ------------------------------------------------------------

peak() { # ROOT [kept]: median maximum resident set in KiB, a first start unless kept
  local i
  for ((i = 0; i < runs; i++)); do
    [ -n "${2:-}" ] || rm -f "$1$kept"
    /usr/bin/time -f %M -o "$work/peak" "$build/lumora-sim" --root "$1" --quit-after 1000 \
      >/dev/null 2>&1 </dev/null
    tail -n 1 "$work/peak"
  done | median
}

theme_root="$(phone theme)"
uhd_root="$(wall uhd /mmc/mmca1/bench/wall-4k.jpg)"
progressive_root="$(wall progressive /mmc/mmca1/bench/wall-4k-progressive.jpg)"
mp48_root="$(wall mp48 /mmc/mmca1/bench/wall-48mp.jpg)"
theme_kb=$(peak "$theme_root")
uhd_kb=$(peak "$uhd_root")
progressive_kb=$(peak "$progressive_root")
mp48_kb=$(peak "$mp48_root")
restart "$progressive_root"
restart "$mp48_root"
progressive_kept_kb=$(peak "$progressive_root" kept)
mp48_kept_kb=$(peak "$mp48_root" kept)

# --- first frame ------------------------------------------------------------

# frames [kept] [PREFIX...]: medians of the pairs' ratios, first frame and
# every picture on screen, a first start with the photo unless kept, run as
# PREFIX bench_startup ...
frames() {
  local i a b keep="$1"
  shift
  for ((i = 0; i < runs; i++)); do
    [ -n "$keep" ] || rm -f "$mp48_root$kept"
    a=$("$@" "$build/bench_startup" desktop "$theme_root" 2>/dev/null)
    b=$("$@" "$build/bench_startup" desktop "$mp48_root" 2>/dev/null)
    printf '%s\n' "$(ratio "$(field first_frame_us "$b")" "$(field first_frame_us "$a")") $(
      ratio "$(field pictures_us "$b")" "$(field pictures_us "$a")")"
  done >"$work/frames"
  echo "$(awk '{ print $1 }' "$work/frames" | median) $(awk '{ print $2 }' "$work/frames" | median)"
}
# field NAME LINE: the number after NAME in bench_startup's line
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }' <<<"$2"; }
read -r frame frame_pictures < <(frames "")
read -r frame_one frame_pictures_one < <(frames "" taskset -c 0)
restart "$mp48_root"
read -r frame_kept _ < <(frames kept)
read -r frame_kept_one _ < <(frames kept taskset -c 0)

# --- key presses over huge icons -------------------------------------------

icons_root="$(phone icons)"
for icon in "$icons_root"/usr/theme/*/*_small.png "$icons_root"/usr/theme/*/*_big.png \
  "$icons_root"/mmc/mmca1/.system/QTDownLoad/rockbox/icons/rockbox_std.png; do
  cp "$work/pictures/icon-5500.png" "$icon"
done
press() { "$build/bench_pictures" keys "$1" "$2" 20 2>/dev/null | awk '{ print $2 }'; }
menu_demo=$(press "$theme_root" menu)
menu_huge=$(press "$icons_root" menu)
bar_demo=$(press "$theme_root" bar)
bar_huge=$(press "$icons_root" bar)

# --- slideshow ----------------------------------------------------------------

slides_root="$(phone slides "[AM]" "Walltype = Wallchanger" "Wallpath = /mmc/mmca1/bench/slides" "Wall =")"
read -r _ rss10 rss50 _ slides_peak < <("$build/bench_pictures" slides "$slides_root" 50 2>/dev/null)

# --- the table ----------------------------------------------------------------

printf '%-62s %-30s %s\n' "figure" "measured" "goal"
printf '%-62s %-30s %s\n' "peak memory, 4K JPEG / theme wallpaper" \
  "$(ratio "$uhd_kb" "$theme_kb") ($uhd_kb / $theme_kb KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "peak memory, 4K progressive JPEG / theme wallpaper" \
  "$(ratio "$progressive_kb" "$theme_kb") ($progressive_kb / $theme_kb KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "peak memory, 48 MP JPEG / theme wallpaper" \
  "$(ratio "$mp48_kb" "$theme_kb") ($mp48_kb / $theme_kb KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "restart, peak memory, 4K progressive JPEG / theme wallpaper" \
  "$(ratio "$progressive_kept_kb" "$theme_kb") ($progressive_kept_kb / $theme_kb KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "restart, peak memory, 48 MP JPEG / theme wallpaper" \
  "$(ratio "$mp48_kept_kb" "$theme_kb") ($mp48_kept_kb / $theme_kb KiB)" "<= 1.2"
two() { awk -v v="$1" 'BEGIN { printf "%.2f", v }'; }
printf '%-62s %-30s %s\n' "first frame, 48 MP JPEG / theme wallpaper (median of pairs)" \
  "$(two "$frame")" "<= 2"
printf '%-62s %-30s %s\n' "  the same on one core" "$(two "$frame_one")" "<= 2"
printf '%-62s %-30s %s\n' "photo on screen, 48 MP JPEG / theme wallpaper (median of pairs)" \
  "$(two "$frame_pictures")" "-"
printf '%-62s %-30s %s\n' "  the same on one core" "$(two "$frame_pictures_one")" "-"
printf '%-62s %-30s %s\n' "restart, first frame, 48 MP JPEG / theme wallpaper" \
  "$(two "$frame_kept")" "<= 2"
printf '%-62s %-30s %s\n' "  the same on one core" "$(two "$frame_kept_one")" "<= 2"
printf '%-62s %-30s %s\n' "main-menu Right press, 5500² icons / demo icons" \
  "$(ratio "$menu_huge" "$menu_demo") ($menu_huge / $menu_demo us)" "<= 1.5"
printf '%-62s %-30s %s\n' "icon-bar Right press, 5500² icons / demo icons" \
  "$(ratio "$bar_huge" "$bar_demo") ($bar_huge / $bar_demo us)" "<= 1.5"
printf '%-62s %-30s %s\n' "slideshow of 4K photos, resident after 50 steps / after 10" \
  "$(ratio "$rss50" "$rss10") ($rss50 / $rss10 KiB, peak $slides_peak)" "flat (about 1)"
