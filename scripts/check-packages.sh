#!/usr/bin/env bash
# Fails when a build used a system header or library that no package named in
# scripts/setup.sh provides, neither directly nor as an installed dependency.
# A development machine may have more installed than a fresh one; this keeps
# the set-up honest.
#
#   bash scripts/check-packages.sh BUILD_DIR [BUILD_DIR ...]
#
# Headers come from ninja's dependency log (what the compiler actually read),
# libraries from the link lines of build.ninja. Files inside the source or
# build trees are the project's own and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd -P)

(($#)) || { echo "usage: $0 BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }

used=$(mktemp)
trap 'rm -f "$used" "$used".*' EXIT

for build in "$@"; do
  build=$(cd "$build" && pwd -P)
  [ -f "$build/build.ninja" ] || { echo "check-packages: $build is not a Ninja build tree" >&2; exit 2; }
  # Headers: absolute paths in the dependency log (in-tree files are relative).
  ninja -C "$build" -t deps | awk '/^    \// { print $1 }' >>"$used"
  # Libraries: absolute library paths and -l flags on the link lines.
  grep -h '^  LINK_LIBRARIES = ' "$build/build.ninja" | tr ' ' '\n' >"$used.link" || true
  grep -E '^/.*\.(so|a)(\.[0-9]+)*$' "$used.link" >>"$used" || true
  for lib in $(grep -E '^-l[A-Za-z0-9_+.-]+$' "$used.link" | sort -u); do
    name=${lib#-l}
    for candidate in "lib$name.so" "lib$name.a"; do
      found=$(g++ -print-file-name="$candidate")
      if [ "$found" != "$candidate" ]; then echo "$found" >>"$used"; break; fi
    done
  done
  # Compilers and tools the build ran.
  for tool in CMAKE_CXX_COMPILER CMAKE_C_COMPILER CMAKE_MAKE_PROGRAM CMAKE_COMMAND; do
    value=$(sed -n "s/^$tool:[A-Z]*=//p" "$build/CMakeCache.txt")
    [ -n "$value" ] && echo "$value" >>"$used"
  done
done

# Files outside the source and build trees, each beside its real path (a
# symlink's target may be owned where the link is not, and Debian's merged
# /usr lets a package list either spelling).
sort -u "$used" | grep -v "^$source_dir/" >"$used.files" || true
xargs -a "$used.files" -d '\n' realpath -m >"$used.real"
paste "$used.files" "$used.real" >"$used.pairs"
cut -f2 "$used.pairs" | cat "$used.files" - | sort -u >"$used.query"

# Owner of each file: dpkg -S prints "package[:arch][, package...]: path".
: >"$used.owners"
{ xargs -a "$used.query" -d '\n' -n 500 dpkg -S 2>/dev/null || true; } | grep -v "^diversion " >"$used.owners" || true
used_packages=$(sed -E 's|: /.*$||' "$used.owners" | tr ',' '\n' | sed 's/^ *//; s/:.*$//' | sort -u)
mapfile -t missing_owner < <(awk -F'\t' '
  FNR == NR { sub(/^[^\/]*: \//, "/"); owned[$0] = 1; next }
  function known(p,  q) {
    if (p in owned) return 1
    q = (p ~ /^\/usr\//) ? substr(p, 5) : "/usr" p
    return q in owned
  }
  !known($1) && !known($2) { print $1 }
' "$used.owners" "$used.pairs")

# What setup.sh installs, and everything installed that those depend on.
mapfile -t listed < <(bash scripts/setup.sh --list)
allowed=$( { printf '%s\n' "${listed[@]}"
  apt-cache depends --recurse --installed --no-recommends --no-suggests \
    --no-conflicts --no-breaks --no-replaces --no-enhances "${listed[@]}" 2>/dev/null |
    sed -n 's/^ *\(|\)\{0,1\}\(Pre\)\{0,1\}Depends: //p; /^[a-z0-9]/p'
} | sed 's/^<\(.*\)>$/\1/; s/:.*$//' | sort -u)

status=0
for p in $used_packages; do
  if ! grep -qxF "$p" <<<"$allowed"; then
    echo "check-packages: the build uses files of package '$p', which scripts/setup.sh does not install:" >&2
    grep -E "(^|, )$p(:[a-z0-9]+)?(,|:) " "$used.owners" | sed -E 's|^[^/]*: /|    /|' | head -3 >&2
    status=1
  fi
done
for f in "${missing_owner[@]}"; do
  echo "check-packages: the build uses $f, which no Debian package provides" >&2
  status=1
done
if ((status == 0)); then
  echo "check-packages: every system header and library the build used comes from a package scripts/setup.sh installs ($(wc -l <"$used.files") files, $(wc -w <<<"$used_packages") packages)."
fi
exit $status
