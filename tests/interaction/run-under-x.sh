#!/usr/bin/env bash
# Runs a test program on a virtual X display with a window manager, so that
# windows are activated and take the keyboard focus as on a desktop.
set -u
if ! command -v xvfb-run >/dev/null || ! command -v openbox >/dev/null; then
  echo "xvfb-run and openbox are needed (scripts/setup.sh installs them)" >&2
  exit 1
fi
export TANVO_TEST_PROGRAM="$1"
shift
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  ready=$(mktemp -u)
  # openbox runs its start-up command once it manages the display; on a
  # busy machine that may take a while, so wait for it (a minute at most,
  # against a window manager that never starts) rather than a fixed time.
  openbox --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 1200); do [ -e "$ready" ] && break; sleep 0.05; done
  rm -f "$ready"
  QT_QPA_PLATFORM=xcb "$TANVO_TEST_PROGRAM" "$@"
  status=$?
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  exit $status
' bash "$@"
