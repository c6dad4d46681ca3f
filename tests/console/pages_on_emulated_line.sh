#!/bin/sh
# The channel pages against velmora-sim, checked on the line itself: runs
# channel_pages.vms with the emulator's traffic log on, then checks the frames the
# console sent and reads the matrix row back from the emulator's store.
#   pages_on_emulated_line.sh VELMORA VELMORA_SIM VELMORA_CLI LINE.ini SCRIPT.vms
set -u
app=$1 sim=$2 cli=$3 line=$4 script=$5
dir=$(mktemp -d)
trap 'kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; rm -rf "$dir"' EXIT
"$sim" --config "$line" --link "$dir/line" --log "$dir/traffic.log" >"$dir/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$dir/line" ] && break; sleep 0.05; done
[ -e "$dir/line" ] || { echo "the emulator did not start:"; cat "$dir/sim.out"; exit 1; }
fail() { echo "FAIL: $*"; echo "--- traffic (writes)"; grep 'host>' "$dir/traffic.log" | grep -v ' Read\| Scan\|collision' | tail -40; exit 1; }

"$app" --port "$dir/line" --script "$script" || fail "the script failed"

# WriteGains and WriteMatrixRow share an opcode; byte 7 tells them apart (0x80: a row).
writes() {
  grep 'host>' "$dir/traffic.log" | grep ' WriteGains/WriteMatrixRow ' |
    if [ "$1" = WriteGains ]; then awk '$12 != "80"'; else awk '$12 == "80"'; fi
}
# 1. Exactly one WriteGains frame for input 2, byte for byte.
n=$(writes WriteGains | awk '$10 == "02"' | wc -l)
[ "$n" -eq 1 ] || fail "$n WriteGains frames for input 2, not 1"
frame=$(writes WriteGains | awk '$10 == "02" { for (i = 5; i <= NF; ++i) printf "%s ", $i }')
expect="A5 1B F3 01 0F 02 00 01 78 05 50 05 50 05 50 05 50 05 50 05 50 05 50 05 04 00"
case "$frame" in
  "$expect"*) ;;
  *) fail "WriteGains for input 2 is [$frame], expected [$expect ..]" ;;
esac
# 2. The moved output slider: a stream of frames (all outputs, byte 5 0x0A).
n=$(writes WriteGains | awk '$10 == "0A"' | wc -l)
[ "$n" -ge 4 ] || fail "only $n WriteGains frames while OUT 1's slider moved"
# 3. One WriteMatrixRow, for input 2 (the click wrote nothing).
n=$(writes WriteMatrixRow | wc -l)
[ "$n" -eq 1 ] || fail "$n WriteMatrixRow frames, not 1"
n=$(writes WriteMatrixRow | awk '$10 == "02"' | wc -l)
[ "$n" -eq 1 ] || fail "the WriteMatrixRow frame is not input 2's"
# 4. The emulator's store: IN C's row as the first synchronisation read it and as the
#    second (after the double click) read it back; byte 6 holds a set bit per route off.
rows=$(grep '<dev' "$dir/traffic.log" | grep ' ReadMatrixRow ' | awk '$10 == "02" { print $11 }')
before=$(echo "$rows" | head -1); after=$(echo "$rows" | tail -1)
[ "$(echo "$rows" | wc -l)" -ge 2 ] || fail "IN C's row was not read back"
b=$(printf '%d' "0x$before"); a=$(printf '%d' "0x$after")
[ $(( (b ^ a) & 8 )) -eq 8 ] || fail "OUT 4's route did not change in the store ($before, then $after)"
[ $(( (b ^ a) & 247 )) -eq 0 ] || fail "other routes of IN C changed in the store ($before, then $after)"
echo "ok: one WriteGains for input 2, $(writes WriteGains | awk '$10 == "0A"' | wc -l) frames while the slider moved, one WriteMatrixRow switching IN C to OUT 4"
