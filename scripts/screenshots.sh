#!/bin/sh
# Makes the screenshots in docs/images at 100 % and 200 % (the @2x files): the console on
# one emulated 8 x 8 device, driven by scripts/screenshots.vms, offscreen on a
# screen of 1920 x 1200 at the scale's pixel density. Another script of scripts/
# and the language (1 English, 0 Chinese) may be given; pictures of a Chinese run
# are named with "_zh".
#   scripts/screenshots.sh BUILD_DIR OUT_DIR [SCRIPT.vms [LANGUAGE [SCREENS]]]
# SCREENS lists the screens to take them on instead, as WIDTHxHEIGHT@SCALE with
# the screen's own pixels ("1920x1200@2 1366x768@1": 200 % on a 1920 x 1200
# screen, which leaves the window 960 x 600, and a 1366 x 768 laptop at 100 %);
# their pictures are named NAME[_zh]_WIDTHxHEIGHT_PERCENT.png.
set -eu
build=$(cd "$1" && pwd) out=$2 script=${3:-screenshots.vms} language=${4:-1} screens=${5:-}
suffix=; [ "$language" = 1 ] || suffix=_zh
named_by_screen=1
[ -n "$screens" ] || { screens="1920x1200@1 3840x2400@2"; named_by_screen=; }
mkdir -p "$out" && out=$(cd "$out" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
# The language's texts: a Setting.ini beside the program for the run, unless one is there.
settings="$build/src/app/Setting.ini" made_settings=
if [ ! -e "$settings" ]; then
  printf '[Option]\r\nLanguage=%s\r\n' "$language" >"$settings"
  made_settings=1
fi
dir=$(mktemp -d)
sim_pid=
# Each step may fail (the simulator is gone already): the rest still runs.
trap 'kill $sim_pid 2>/dev/null || :; wait $sim_pid 2>/dev/null || :; rm -rf "$dir"; [ -z "$made_settings" ] || rm -f "$settings"' EXIT
for screen in $screens; do
  size=${screen%@*} scale=${screen#*@}
  width=${size%x*} height=${size#*x}
  # Afresh for each screen: the window keeps where it was left in it.
  [ -z "$made_settings" ] || printf '[Option]\r\nLanguage=%s\r\n' "$language" >"$settings"
  "$build/src/sim/velmora-sim" --config "$here/../tests/console/lines/one-8x8.ini" --link "$dir/line" >"$dir/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$dir/line" ] && break; sleep 0.05; done
  mkdir -p "$dir/shots"
  # By default a screen of 1920 x 1200 at the scale's pixel density: the window has
  # the same room at 200 % as at 100 %, and the @2x pictures are the same views, sharper.
  printf '{"screens":[{"name":"Offscreen","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}\n' \
    "$width" "$height" >"$dir/screen.json"
  (cd "$dir/shots" && QT_QPA_PLATFORM="offscreen:configfile=$dir/screen.json" QT_SCALE_FACTOR=$scale \
     "$build/src/app/velmora" --port "$dir/line" --script "$here/$script")
  for f in "$dir"/shots/*.png; do
    name=$(basename "$f" .png)
    if [ -n "$named_by_screen" ]; then cp "$f" "$out/${name}${suffix}_${size}_$((scale * 100)).png"
    elif [ "$scale" = 1 ]; then cp "$f" "$out/$name$suffix.png"; else cp "$f" "$out/$name$suffix@2x.png"; fi
  done
  rm -rf "$dir/shots"
  kill $sim_pid; wait $sim_pid 2>/dev/null || true
done
echo "screenshots in $out"
