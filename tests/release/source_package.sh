#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the source package as a developer would, with the build's own
# CPackSourceConfig.cmake from the real checkout (its .git/, build trees and
# any untracked file all within reach), and checks that the package holds
# exactly the tracked files.  Then the same from a clone of the checkout
# inside a folder named build/, as a checkout may well lie, holding the same
# tracked files.  The package is greeting-VERSION.tar.gz, every entry under
# greeting-VERSION/, as a distribution's tools expect an upstream tarball.
# Usage: source_package.sh CMAKE CPACK SOURCE_DIR BUILD_DIR VERSION
# As root, last, the clone owned by another user and not trusted: the
# package must stop with git's message.  Exits 77 (skipped) without git or
# outside a git checkout; fails with git's own message when git refuses the
# checkout for another reason.
set -euo pipefail
cmake=$1 cpack=$2 source=$3 build=$4 version=$5
command -v git >/dev/null || { echo "SKIPPED: git not found: install git"; exit 77; }
source_top=$(cd "$source" && pwd -P)
# A checkout owned by another user, as when the tests run as root, is one git
# refuses ("dubious ownership"); this script's git and CPack's alike are told
# to trust this one, and its .git folder, which a clone opens as a bare
# repository, through the environment, which reaches both.
export GIT_CONFIG_COUNT=2 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0=$source_top \
  GIT_CONFIG_KEY_1=safe.directory GIT_CONFIG_VALUE_1=$source_top/.git
if ! top=$(git -C "$source" rev-parse --show-toplevel 2>&1); then
  case $top in
    *"not a git repository"*) top= ;;
    *) echo "FAIL: git refuses $source: $top"; exit 1 ;;
  esac
fi
if [ "$top" != "$source_top" ]; then
  echo "SKIPPED: $source is not the top of a git checkout: nothing to compare with"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# check SOURCE BUILD_DIR WHAT: the source package BUILD_DIR makes against
# the files git tracks in SOURCE.
check() {
  local out=$work/out-${3// /-}
  git -C "$1" -c core.quotePath=false ls-files | sort >"$work/expected"
  [ -s "$work/expected" ] || { echo "FAIL: $3: git lists no tracked files"; status=1; return; }
  timeout 120 "$cpack" --config "$2/CPackSourceConfig.cmake" -B "$out" >"$work/log" 2>&1 ||
    { cat "$work/log"; echo "FAIL: $3: cpack failed"; status=1; return; }
  local package=$out/greeting-$version.tar.gz
  [ -f "$package" ] || { echo "FAIL: $3: no $(basename "$package") but" "$out"/*.tar.gz; status=1; return; }
  tar -tzf "$package" >"$work/entries"
  grep -v "^greeting-$version/" "$work/entries" | head -3 | sed "s|^|FAIL: $3: outside greeting-$version/: |" |
    grep . && status=1
  grep -v '/$' "$work/entries" | sed 's|^[^/]*/||' | sort >"$work/packed" || true
  if diff -u "$work/expected" "$work/packed"; then
    echo "$3: the $(wc -l <"$work/packed") tracked files, nothing else"
  else
    echo "FAIL: $3: the source package differs from the tracked files (- missing, + extra)"
    status=1
  fi
}

check "$source" "$build" "the checkout"
clone=$work/build/greeting
# A local clone's other side runs without that environment, so it is told
# on its own command line.
git clone -q --upload-pack="git -c safe.directory=$source_top/.git upload-pack" "$source" "$clone"
# The working tree's tracked files as they are now, changes not committed
# included, so that this leg tests what the first one did.
(cd "$source" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$clone"
timeout 120 "$cmake" -S "$clone" -B "$clone/build/release" -G Ninja -DBUILD_TESTING=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
check "$clone" "$clone/build/release" "a clone inside build/"

# A checkout that git refuses stops the source package with git's message:
# packing it whole would ship its untracked files without a word.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  touch "$clone/untracked-scratch"
  chown -R nobody "$clone"
  unset GIT_CONFIG_COUNT GIT_CONFIG_KEY_0 GIT_CONFIG_VALUE_0 GIT_CONFIG_KEY_1 GIT_CONFIG_VALUE_1
  if git -C "$clone" rev-parse --show-toplevel >/dev/null 2>&1; then
    echo "a checkout owned by another user: not checked, git's own configuration trusts it"
  elif timeout 120 "$cpack" --config "$clone/build/release/CPackSourceConfig.cmake" \
    -B "$work/refused" >"$work/log" 2>&1; then
    echo "FAIL: a checkout git refuses was packed: $(tar -tzf "$work"/refused/greeting-*.tar.gz |
      grep -c untracked-scratch) untracked file(s) in it"
    status=1
  elif grep -q "dubious ownership" "$work/log"; then
    echo "a checkout owned by another user: the package stops with git's message"
  else
    cat "$work/log"
    echo "FAIL: a checkout git refuses: cpack failed, but not with git's message"
    status=1
  fi
fi
exit $status
