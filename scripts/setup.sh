#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
#   bash scripts/setup.sh          install what is missing
#   bash scripts/setup.sh --list   print the package names, one a line
# Every package whose headers, libraries or programs the build uses is named
# here; scripts/check-packages.sh fails the tests when one is not.
set -euo pipefail
packages=(cmake g++ make ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libxcb1-dev xvfb xauth openbox fonts-dejavu-core
          poppler-utils pkgconf libfuse3-dev e2fsprogs)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
log=$(mktemp /tmp/tanvo-setup.XXXXXX.log)
echo "Installing ${missing[*]} and what they need (a first set-up takes several minutes; log: $log)"
if ! { $sudo apt-get update -qq &&
       $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
         "${missing[@]}"; } >"$log" 2>&1; then
  echo "Installing the packages failed; the last lines of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
echo "Installed $(grep -c '^Setting up ' "$log" || true) packages."
