#!/usr/bin/env bash
# Runs a test program on a virtual X display with a window manager, so that
# windows are activated and take the keyboard focus as on a desktop.
#
# The X server picks a free display number itself (-displayfd), so several of
# these runs may start at once (ctest runs the window tests in shards side by
# side) without two of them choosing the same display.
set -u
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
  echo "Xvfb and openbox are needed (scripts/setup.sh installs them)" >&2
  exit 1
fi
program="$1"
shift
work=$(mktemp -d)
xpid="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A slow machine may take a while for each start; wait for each (a minute at
# most, against one that never starts) rather than a fixed time.
wait_for() {
  for _ in $(seq 1200); do [ -s "$1" ] && return 0; sleep 0.05; done
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
if ! wait_for "$work/display"; then
  echo "the virtual X server did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# openbox runs its start-up command once it manages the display.
openbox --startup "sh -c 'echo up > $work/wm'" >/dev/null 2>&1 &
wm=$!
if ! wait_for "$work/wm"; then
  echo "the window manager did not start" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb "$program" "$@"
