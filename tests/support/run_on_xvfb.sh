#!/bin/sh
# Runs a command on an X server of its own (Xvfb, one 1920 x 1200 screen), for the
# window tests the offscreen platform cannot show: popups that hold the mouse,
# focus and activation, window geometry against the screen. The X server is
# private to the run (its own display number, chosen by Xvfb, and its own
# authority cookie) and goes with it.
#   run_on_xvfb.sh [--window-manager] COMMAND [ARGS...]
# With --window-manager, openbox manages the windows (stacking, focus, windows
# kept on top, as on a desktop); the command runs once it has started, with
# VELMORA_WINDOW_MANAGER=openbox.
# Exits with the command's status, or 77 (ctest's SKIP_RETURN_CODE) with the
# reason when no X server can be started here.
set -u
skip() {
  echo "SKIPPED: $* (scripts/install-deps.sh installs Xvfb and xauth)"
  exit 77
}
window_manager=
if [ "${1:-}" = "--window-manager" ]; then
  window_manager=openbox
  shift
  command -v openbox >/dev/null 2>&1 || skip "openbox is not installed"
fi
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
command -v xauth >/dev/null 2>&1 || skip "xauth is not installed"

dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-xvfb.XXXXXX") || skip "no temporary folder"
xvfb_pid=
wm_pid=
cleanup() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# The server reads every cookie in its authority file whatever display it names;
# the client looks its own up by display number, added once Xvfb has chosen one.
export XAUTHORITY="$dir/Xauthority"
cookie=$(mcookie 2>/dev/null || od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$XAUTHORITY" add ":0" . "$cookie" 2>/dev/null || skip "xauth cannot write $XAUTHORITY"

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -auth "$XAUTHORITY" 3>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
# Xvfb writes its display number once it accepts connections; give it 10 s.
tries=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    xvfb_pid=
    skip "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log" | tr '\n' ' ')"
  fi
  tries=$((tries + 1))
  [ "$tries" -le 200 ] || skip "Xvfb gave no display number within 10 s"
  sleep 0.05
done
display=":$(head -n 1 "$dir/display" | tr -d ' \n')"
xauth -q -f "$XAUTHORITY" add "$display" . "$cookie" || skip "xauth cannot add a cookie for $display"

if [ -n "$window_manager" ]; then
  # openbox runs its start-up command once it manages the screen; give it 10 s.
  DISPLAY="$display" openbox --startup "touch $dir/wm-ready" >"$dir/wm.log" 2>&1 &
  wm_pid=$!
  tries=0
  while [ ! -e "$dir/wm-ready" ]; do
    if ! kill -0 "$wm_pid" 2>/dev/null; then
      wm_pid=
      skip "openbox did not start: $(tail -n 3 "$dir/wm.log" | tr '\n' ' ')"
    fi
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || skip "openbox did not start within 10 s"
    sleep 0.05
  done
  export VELMORA_WINDOW_MANAGER="$window_manager"
fi

echo "run_on_xvfb: $* on $display (1920 x 1200${window_manager:+, $window_manager})"
DISPLAY="$display" QT_QPA_PLATFORM=xcb VELMORA_GUI_TEST_PLATFORM=xcb "$@"
