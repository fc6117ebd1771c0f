#!/usr/bin/env bash
# Prints each test CTest skipped in its last run, with the reason the test gave.
#   bash scripts/skipped-tests.sh BUILD_DIR
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
# Each test's block starts with "<n>/<m> Test: <name>"; GoogleTest prints
# "<file>:<line>: Skipped", the reason given to GTEST_SKIP() on the next
# line, and then "[  SKIPPED ] <name>".
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; reason = ""; want = 0; next }
  /: Skipped$/ { want = 1; next }
  want && NF { reason = $0; want = 0 }
  /^\[  SKIPPED \] / && name != "" && !($4 in seen) {
    # One CTest entry may run many tests (the window tests): name each.
    seen[$4] = 1
    printf "Skipped: %s%s\n", $4, (reason != "" ? " (" reason ")" : "")
  }
' "$log"
