#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --parallel "$(nproc)" --target tanvo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "Built build/default/tanvo, but there is no display to show it on: run this from a desktop session, or under a virtual one with 'xvfb-run -a bash scripts/run.sh' (QT_QPA_PLATFORM=offscreen starts it without any window)." >&2
  exit 1
fi
exec ./build/default/tanvo "$@"
