#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then builds the suite
# once more with AddressSanitizer and UndefinedBehaviorSanitizer and runs it;
# then the tests of the storage and numerics layers, whose work runs on
# several threads, with ThreadSanitizer.
# After each build, checks that every system header and library it used comes
# from a package scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
for preset in default asan tsan; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel "$jobs"
  bash scripts/check-packages.sh "build/$preset"
  echo "== $preset: tests"
  status=0
  ctest --preset "$preset" || status=$?
  bash scripts/skipped-tests.sh "build/$preset"
  ((status == 0)) || exit $status
done
