#!/bin/sh
# The Debian package as a technician gets it: built from the build tree into a
# scratch folder (the build tree is left as it is), unpacked into a scratch root
# with dpkg -x, and run from there against velmora-sim; then its menu entry, man
# pages, bash completion and lintian's verdict.
#   check_package.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill $sim_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "== $*"; }

step "cpack"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$scratch"/out/velmora_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends

step "contents"
root=$scratch/root
dpkg -x "$deb" "$root"
for f in usr/bin/velmora usr/bin/velmora-cli usr/bin/velmora-sim usr/share/velmora/skin.zip \
         usr/share/applications/velmora.desktop usr/share/icons/hicolor/scalable/apps/velmora.svg \
         usr/lib/udev/rules.d/60-velmora-ftdi-latency.rules \
         usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-cli.1.gz usr/share/man/man1/velmora-sim.1.gz \
         usr/share/bash-completion/completions/velmora-cli \
         usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
png_size() {  # width x height from a PNG's header
  od -An -tu1 -j16 -N8 "$1" 2>/dev/null |
    awk '{ print ($1 * 16777216 + $2 * 65536 + $3 * 256 + $4) "x" ($5 * 16777216 + $6 * 65536 + $7 * 256 + $8) }'
}
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/velmora.png
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "no ${size}x${size} icon (found '$(png_size "$png")')"
done
for dep in libqt6widgets6 libzip fonts-noto-cjk; do  # found by dpkg-shlibdeps and fc-list
  dpkg-deb -f "$deb" Depends | grep -q "$dep" || fail "Depends lacks $dep"
done

# The installed programs, from the scratch root, with a scratch home: they find
# their skin in ../share/velmora and write nothing under usr.
export HOME="$scratch/home" QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
touch "$scratch/before"

step "velmora-cli"
cli=$root/usr/bin/velmora-cli
"$cli" --help >"$scratch/cli-help" 2>&1 || fail "velmora-cli --help exits $?"
commands=$(sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' "$scratch/cli-help" | sort | tr '\n' ' ')
[ -n "$commands" ] || fail "velmora-cli --help lists no commands: $(cat "$scratch/cli-help")"
"$cli" settings >"$scratch/settings" 2>&1 || fail "velmora-cli settings (installed skin): $(cat "$scratch/settings")"
grep -q '^config_baud=' "$scratch/settings" || fail "velmora-cli settings printed: $(cat "$scratch/settings")"

step "velmora --screenshot against velmora-sim"
"$root/usr/bin/velmora-sim" --devices 1 --link "$scratch/line" >"$scratch/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$scratch/line" ] && break; sleep 0.05; done
[ -e "$scratch/line" ] || fail "velmora-sim did not start: $(cat "$scratch/sim.out")"
"$root/usr/bin/velmora" --port "$scratch/line" --screenshot "$scratch/shot.png" >"$scratch/app.out" 2>&1 ||
  fail "velmora --screenshot exits $?: $(cat "$scratch/app.out")"
[ "$(head -c 4 "$scratch/shot.png" 2>/dev/null | tail -c 3)" = "PNG" ] || fail "no screenshot"
kill $sim_pid 2>/dev/null
wait $sim_pid 2>/dev/null
sim_pid=
written=$(find "$root" -newer "$scratch/before" -print)
[ -z "$written" ] || fail "the installed programs wrote into their own tree: $written"
[ -d "$HOME/.config/velmora" ] || fail "no settings folder in ~/.config/velmora"

step "velmora --help and the man pages"
"$root/usr/bin/velmora" --help >"$scratch/app-help" 2>&1 || fail "velmora --help exits $?"
for page in velmora velmora-cli velmora-sim; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
MANWIDTH=200 man -l "$root/usr/share/man/man1/velmora.1.gz" 2>/dev/null >"$scratch/velmora.txt"
MANWIDTH=200 man -l "$root/usr/share/man/man1/velmora-cli.1.gz" 2>/dev/null >"$scratch/velmora-cli.txt"
for option in $(grep -o -- '--[a-z-]*' "$scratch/app-help" | sort -u); do
  grep -q -- "$option" "$scratch/velmora.txt" || fail "man velmora does not mention $option"
done
for word in $commands $(grep -o -- '--[a-z-]*' "$scratch/cli-help" | sort -u); do
  grep -q -- "$word" "$scratch/velmora-cli.txt" || fail "man velmora-cli does not mention $word"
done

step "bash completion"
completion=$root/usr/share/bash-completion/completions/velmora-cli
completed=$(bash -c '. "$1"; COMP_WORDS=(velmora-cli ""); COMP_CWORD=1; _velmora_cli
                     printf "%s\n" "${COMPREPLY[@]}" | grep -v "^-" | sort | tr "\n" " "' - "$completion")
[ "$completed" = "$commands" ] || fail "completion offers '$completed', velmora-cli has '$commands'"
for command in $commands; do
  usage_options=$(grep "^  $command " "$scratch/cli-help" | grep -o -- '--[a-z-]*' | sort -u | tr '\n' ' ')
  offered=$(bash -c '. "$1"; COMP_WORDS=(velmora-cli "$2" --); COMP_CWORD=2; _velmora_cli
                     printf "%s\n" "${COMPREPLY[@]}" | sort -u | tr "\n" " "' - "$completion" "$command")
  [ "$offered" = "$usage_options" ] || fail "completion of $command offers '$offered', its usage has '$usage_options'"
done

step "desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/velmora.desktop" || fail "desktop-file-validate"

step "lintian"
lintian --fail-on error --display-info "$deb" >"$scratch/lintian.out" 2>&1
lintian_status=$?
cat "$scratch/lintian.out"
echo "lintian: $(grep -c '^E:' "$scratch/lintian.out") errors, $(grep -c '^W:' "$scratch/lintian.out") warnings," \
     "$(grep -c '^I:' "$scratch/lintian.out") notes"
[ $lintian_status -eq 0 ] || fail "lintian reports errors"

[ $failures -eq 0 ] && echo "package checks passed"
[ $failures -eq 0 ]
