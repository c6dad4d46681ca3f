#!/bin/sh
# Makes the screenshots in docs/images at 100 % and 200 % (the @2x files): the console on
# one emulated 8 x 8 device, driven by scripts/screenshots.vms, offscreen on a
# screen of 1920 x 1200 at the scale's pixel density. Another script of scripts/
# and the language (1 English, 0 Chinese) may be given; pictures of a Chinese run
# are named with "_zh".
#   scripts/screenshots.sh BUILD_DIR OUT_DIR [SCRIPT.vms [LANGUAGE]]
set -eu
build=$(cd "$1" && pwd) out=$2 script=${3:-screenshots.vms} language=${4:-1}
suffix=; [ "$language" = 1 ] || suffix=_zh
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
for scale in 1 2; do
  "$build/src/sim/velmora-sim" --config "$here/../tests/console/lines/one-8x8.ini" --link "$dir/line" >"$dir/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$dir/line" ] && break; sleep 0.05; done
  mkdir -p "$dir/shots"
  # A screen of 1920 x 1200 at the scale's pixel density: the window has the
  # same room at 200 % as at 100 %, and the @2x pictures are the same views, sharper.
  printf '{"screens":[{"name":"Offscreen","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}\n' \
    $((1920 * scale)) $((1200 * scale)) >"$dir/screen.json"
  (cd "$dir/shots" && QT_QPA_PLATFORM="offscreen:configfile=$dir/screen.json" QT_SCALE_FACTOR=$scale \
     "$build/src/app/velmora" --port "$dir/line" --script "$here/$script")
  for f in "$dir"/shots/*.png; do
    name=$(basename "$f" .png)
    if [ "$scale" = 1 ]; then cp "$f" "$out/$name$suffix.png"; else cp "$f" "$out/$name$suffix@2x.png"; fi
  done
  rm -rf "$dir/shots"
  kill $sim_pid; wait $sim_pid 2>/dev/null || true
done
echo "screenshots in $out"
