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
#  - PNG wallpapers: a 5700² one shown (the part of the screen in its colour),
#    peak memory with a 4096² one at a first start and a restart, with a
#    16-bit 4000² one and its time to the picture; a slideshow of ten
#    4000 x 3000 PNGs (peak against the same bench with the theme, and after
#    50 steps / after 10); a 20000² one, over the pixel budget: the theme's
#    wallpaper instead, and what the simulator says;
#  - a 4K progressive fractal: peak memory, median of RUNS first starts;
#  - icons of the theme as 4000² PNGs, 5500² PNGs and 5500² JPEGs, the last
#    also changed just before the start: 20 icon-bar Right presses, opening
#    the main menu, 20 menu Right presses (medians and the slowest), at a
#    first start and at the next (the icons kept), and peak memory, each
#    against the demo icons; whether the icons are drawn;
#  - a portrait photo with EXIF orientation 6 (upright: blue at the top);
#  - a GIF over 16 MiB as the animation (frames shown in 1.5 s, or what the
#    simulator says);
#  - a wallpaper replaced by another file of its length, its time restored:
#    the new picture shown at the next start;
#  - lumora-skin check of a skin whose picture is a 20000² PNG.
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
for bin in lumora-sim lumora-skin bench_startup bench_pictures; do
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
  [ -f "$1$kept" ] || echo "no kept picture in $1" >&2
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
    [ -n "$keep" ] || rm -f "$frames_root$kept"
    a=$("$@" "$build/bench_startup" desktop "$theme_root" 2>/dev/null)
    b=$("$@" "$build/bench_startup" desktop "$frames_root" 2>/dev/null)
    printf '%s\n' "$(ratio "$(field first_frame_us "$b")" "$(field first_frame_us "$a")") $(
      ratio "$(field pictures_us "$b")" "$(field pictures_us "$a")")"
  done >"$work/frames"
  echo "$(awk '{ print $1 }' "$work/frames" | median) $(awk '{ print $2 }' "$work/frames" | median)"
}
# field NAME LINE: the number after NAME in bench_startup's line
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }' <<<"$2"; }
frames_root="$mp48_root"
read -r frame frame_pictures < <(frames "")
read -r frame_one frame_pictures_one < <(frames "" taskset -c 0)
restart "$mp48_root"
read -r frame_kept _ < <(frames kept)
read -r frame_kept_one _ < <(frames kept taskset -c 0)

# --- large PNGs, a fractal, a turned photo, a replaced picture -------------

png5700_root="$(wall png5700 /mmc/mmca1/bench/wall-5700.png)"
png4096_root="$(wall png4096 /mmc/mmca1/bench/wall-4096.png)"
png16_root="$(wall png16 /mmc/mmca1/bench/wall-4000-16bit.png)"
png20000_root="$(wall png20000 /mmc/mmca1/bench/skin/wallpaper.png)"
fractal_root="$(wall fractal /mmc/mmca1/bench/wall-fractal-progressive.jpg)"
portrait_root="$(wall portrait /mmc/mmca1/bench/portrait-exif6.jpg)"
png4096_kb=$(peak "$png4096_root")
png16_kb=$(peak "$png16_root")
fractal_kb=$(runs=3 peak "$fractal_root")
restart "$png4096_root"
png4096_kept_kb=$(peak "$png4096_root" kept)
frames_root="$png16_root"
read -r _ png16_picture < <(frames "")

still=(--clock "2024-03-05 12:05:00" --still-clock)
# shot ROOT FILE: the screen after a first start, what the simulator said in FILE.txt
shot() {
  rm -f "$1$kept"
  "$build/lumora-sim" --root "$1" "${still[@]}" --screenshot "$2" --quit-after 1500 \
    >"$2.txt" 2>&1 </dev/null || true
}
# share FILE R G B [X Y W H]: the part of the screen (or of the rectangle) in that colour
share() { "$build/bench_pictures" share "$@" 2>/dev/null | awk '{ print $2 }'; }
shot "$theme_root" "$work/theme.png"
shot "$png5700_root" "$work/png5700.png"
png5700_share=$(share "$work/png5700.png" 230 130 30)
shot "$png20000_root" "$work/png20000.png"
if cmp -s "$work/theme.png" "$work/png20000.png"; then png20000_shown="the theme's"; else
  png20000_shown="not the theme's"; fi
png20000_said=$(grep -m1 -i "wallpaper" "$work/png20000.png.txt" || echo "nothing said")
shot "$portrait_root" "$work/portrait.png"
# The top right corner: blue when upright, green when sideways.
portrait_top=$(share "$work/portrait.png" 40 60 220 180 110 50 40)

replaced_root="$(wall replaced /mmc/mmca1/replaced.jpg)"
cp "$work/pictures/same-size-a.jpg" "$replaced_root/mmc/mmca1/replaced.jpg"
touch -d "2024-01-01 10:00:00" "$replaced_root/mmc/mmca1/replaced.jpg"
# Files changed in the last 3 s are never taken on their stamps: the starts come later.
sleep 4
shot "$replaced_root" "$work/replaced-a.png"
"$build/lumora-sim" --root "$replaced_root" --quit-after 1000 >/dev/null 2>&1 </dev/null
# In place, same length, the time put back.
cat "$work/pictures/same-size-b.jpg" >"$replaced_root/mmc/mmca1/replaced.jpg"
touch -d "2024-01-01 10:00:00" "$replaced_root/mmc/mmca1/replaced.jpg"
sleep 4
"$build/lumora-sim" --root "$replaced_root" "${still[@]}" --screenshot "$work/replaced-b.png" \
  --quit-after 1500 >/dev/null 2>&1 </dev/null || true
replaced_new=$(share "$work/replaced-b.png" 30 200 40)

gif_root="$(phone gif "[AM]" "Walltype = Animate" "AnimationImage = /mmc/mmca1/bench/animation-17mb.gif")"
gif_frames=$("$build/bench_pictures" animation "$gif_root" 2>"$work/gif.txt" | awk '{ print $2 }')
gif_said=$(grep -m1 -i "anim" "$work/gif.txt" || echo "nothing said")

mkdir -p "$work/skin"
cp "$here/data/screen/03/settings.cfg" "$work/skin/"
cp -r "$here"/data/screen/03/hour "$work/skin/"
ln -f "$work/pictures/skin/wallpaper.png" "$work/skin/wallpaper.png"
skin_said=$("$build/lumora-skin" check "$work/skin" 2>&1 | grep -m1 "wallpaper.png" || echo "nothing said")

# --- key presses over huge icons -------------------------------------------

# icons NAME FILE: a demo phone whose theme and program icons are all FILE
icons() {
  local root icon
  root="$(phone "$1")"
  for icon in "$root"/usr/theme/*/*_small.png "$root"/usr/theme/*/*_big.png \
    "$root"/mmc/mmca1/.system/QTDownLoad/rockbox/icons/rockbox_std.png; do
    cp "$2" "$icon"
  done
  echo "$root"
}
# press ROOT bar|menu [SETTLE_MS]: key_us open_us peak_kb drawn max_us
press() { "$build/bench_pictures" keys "$1" "$2" 20 ${3:-} 2>/dev/null | awk '{ print $2, $4, $6, $8, $10 }'; }
read -r menu_demo open_demo menu_demo_kb _ menu_demo_max < <(press "$theme_root" menu)
read -r bar_demo _ bar_demo_kb _ bar_demo_max < <(press "$theme_root" bar)
declare -A bar menu open kb drawn bar_max menu_max bar_kept menu_kept bar_kept_max menu_kept_max
for kind in png4000 png5500 jpeg5500; do
  case $kind in
  png4000) file=icon-4000.png ;;
  png5500) file=icon-5500.png ;;
  jpeg5500) file=icon-5500.jpg ;;
  esac
  # A first start, then a start that finds the icons it kept.
  root="$(icons "icons-$kind" "$work/pictures/$file")"
  read -r menu[$kind] open[$kind] kb[$kind] drawn[$kind] menu_max[$kind] < <(press "$root" menu)
  read -r menu_kept[$kind] _ _ _ menu_kept_max[$kind] < <(press "$root" menu)
  root="$(icons "icons-bar-$kind" "$work/pictures/$file")"
  read -r bar[$kind] _ _ _ bar_max[$kind] < <(press "$root" bar)
  read -r bar_kept[$kind] _ _ _ bar_kept_max[$kind] < <(press "$root" bar)
done
# Changed just before the start: the presses begin within the stamps' recent window.
root="$(icons icons-recent "$work/pictures/icon-5500.jpg")"
touch "$root"/usr/theme/*/*.png
read -r menu_recent _ _ _ < <(press "$root" menu 300)
touch "$root"/usr/theme/*/*.png
read -r bar_recent _ _ _ < <(press "$root" bar 300)
read -r menu_demo_quick _ _ _ < <(press "$theme_root" menu 300)
read -r bar_demo_quick _ _ _ < <(press "$theme_root" bar 300)

# --- slideshow ----------------------------------------------------------------

slides_root="$(phone slides "[AM]" "Walltype = Wallchanger" "Wallpath = /mmc/mmca1/bench/slides" "Wall =")"
read -r _ rss10 rss50 _ slides_peak < <("$build/bench_pictures" slides "$slides_root" 50 2>/dev/null)
png_slides_root="$(phone png-slides "[AM]" "Walltype = Wallchanger" "Wallpath = /mmc/mmca1/bench/slides-png" "Wall =")"
read -r _ png_rss10 png_rss50 _ png_slides_peak < <("$build/bench_pictures" slides "$png_slides_root" 50 2>/dev/null)
read -r _ _ _ _ theme_slides_peak < <("$build/bench_pictures" slides "$theme_root" 50 2>/dev/null)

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
for kind in png4000 png5500 jpeg5500; do
  printf '%-62s %-30s %s\n' "icons $kind: icon-bar Right press / demo icons" \
    "$(ratio "${bar[$kind]}" "$bar_demo") (${bar[$kind]} / $bar_demo us)" "<= 1.5"
  printf '%-62s %-30s %s\n' "  slowest of the 20 / demo's slowest" \
    "$(ratio "${bar_max[$kind]}" "$bar_demo_max") (${bar_max[$kind]} / $bar_demo_max us)" "<= 1.5"
  printf '%-62s %-30s %s\n' "  next start (icons kept): median / slowest, / demo's" \
    "$(ratio "${bar_kept[$kind]}" "$bar_demo") / $(ratio "${bar_kept_max[$kind]}" "$bar_demo_max")" "<= 1.5"
  printf '%-62s %-30s %s\n' "  opening the main menu / demo icons" \
    "$(ratio "${open[$kind]}" "$open_demo") (${open[$kind]} / $open_demo us)" "<= 1.5"
  printf '%-62s %-30s %s\n' "  main-menu Right press / demo icons" \
    "$(ratio "${menu[$kind]}" "$menu_demo") (${menu[$kind]} / $menu_demo us)" "<= 1.5"
  printf '%-62s %-30s %s\n' "  slowest of the 20 / demo's slowest" \
    "$(ratio "${menu_max[$kind]}" "$menu_demo_max") (${menu_max[$kind]} / $menu_demo_max us)" "<= 1.5"
  printf '%-62s %-30s %s\n' "  next start (icons kept): median / slowest, / demo's" \
    "$(ratio "${menu_kept[$kind]}" "$menu_demo") / $(ratio "${menu_kept_max[$kind]}" "$menu_demo_max")" "<= 1.5"
  printf '%-62s %-30s %s\n' "  peak memory / demo icons" \
    "$(ratio "${kb[$kind]}" "$menu_demo_kb") (${kb[$kind]} / $menu_demo_kb KiB)" "<= 1.5"
  printf '%-62s %-30s %s\n' "  icons drawn (screen in their colour, menu)" "${drawn[$kind]}" "> 0.01"
done
printf '%-62s %-30s %s\n' "icons jpeg5500 changed just before start: bar press / demo" \
  "$(ratio "$bar_recent" "$bar_demo_quick") ($bar_recent / $bar_demo_quick us)" "<= 1.5"
printf '%-62s %-30s %s\n' "  main-menu Right press / demo icons" \
  "$(ratio "$menu_recent" "$menu_demo_quick") ($menu_recent / $menu_demo_quick us)" "<= 1.5"
printf '%-62s %-30s %s\n' "slideshow of 4K photos, resident after 50 steps / after 10" \
  "$(ratio "$rss50" "$rss10") ($rss50 / $rss10 KiB, peak $slides_peak)" "flat (about 1)"
printf '%-62s %-30s %s\n' "5700² PNG wallpaper: screen in its colour" "$png5700_share" "shown (> 0.3)"
printf '%-62s %-30s %s\n' "peak memory, 4096² PNG / theme wallpaper" \
  "$(ratio "$png4096_kb" "$theme_kb") ($png4096_kb / $theme_kb KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "restart, peak memory, 4096² PNG / theme wallpaper" \
  "$(ratio "$png4096_kept_kb" "$theme_kb") ($png4096_kept_kb / $theme_kb KiB)" "<= 1.0 (1.05)"
printf '%-62s %-30s %s\n' "peak memory, 16-bit 4000² PNG / theme wallpaper" \
  "$(ratio "$png16_kb" "$theme_kb") ($png16_kb / $theme_kb KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "  picture on screen / theme wallpaper (median of pairs)" "$(two "$png16_picture")" "<= 2"
printf '%-62s %-30s %s\n' "slideshow of 4000 x 3000 PNGs, peak / theme's" \
  "$(ratio "$png_slides_peak" "$theme_slides_peak") ($png_slides_peak / $theme_slides_peak KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "  resident after 50 steps / after 10" \
  "$(ratio "$png_rss50" "$png_rss10") ($png_rss50 / $png_rss10 KiB)" "flat (about 1)"
printf '%-62s %-30s %s\n' "20000² PNG wallpaper (over the budget): screen" "$png20000_shown" "the theme's"
printf '%-62s %s\n' "  the simulator says" "$png20000_said"
printf '%-62s %-30s %s\n' "peak memory, 4K progressive fractal / theme (median of 3)" \
  "$(ratio "$fractal_kb" "$theme_kb") ($fractal_kb / $theme_kb KiB)" "<= 1.2"
printf '%-62s %-30s %s\n' "EXIF orientation 6 portrait: top right in the top's blue" "$portrait_top" "upright (> 0.8)"
printf '%-62s %-30s %s\n' "GIF over 16 MiB: pictures shown in 1.5 s" "$gif_frames" "> 1, or said why"
printf '%-62s %s\n' "  said" "$gif_said"
printf '%-62s %-30s %s\n' "replaced picture, same length and time: screen in the new colour" \
  "$replaced_new" "the new one (> 0.3)"
printf '%-62s %s\n' "lumora-skin check, 20000² PNG" "$skin_said"
