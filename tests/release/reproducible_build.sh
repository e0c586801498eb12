#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the product twice from copies of the source in different folders,
# each with its own build folder, and checks that the executable, its
# stripped installed form and the packages (.tar.gz, .deb, .rpm) are the
# same to the byte, and that the program has a build-id note exactly when
# the build asks for one.
# Usage: reproducible_build.sh CMAKE CPACK SOURCE_DIR CONFIGURE_ARGUMENT...
# (the compilers, or the toolchain file of another machine)
set -euo pipefail
cmake=$1 cpack=$2 source=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000

build() {  # build SOURCE_COPY BUILD_DIR
  mkdir -p "$1"
  (cd "$source" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$1"
  timeout 300 "$cmake" -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    "$@" >"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
  timeout 300 "$cmake" --build "$2" >>"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
  timeout 120 "$cmake" --install "$2" --strip --prefix "$2/installed" >>"$2.log" 2>&1
  (cd "$2" && timeout 300 "$cpack" >>"$2.log" 2>&1) || { cat "$2.log"; exit 1; }
}

build "$work/a/source" "$work/a/build" "$@"
build "$work/elsewhere/with/a/longer/path/src" "$work/b" "$@"

status=0
same() {
  if cmp -s "$1" "$2"; then
    echo "same: ${1#"$work"/a/build/}"
  else
    echo "FAIL: differs between the builds: ${1#"$work"/a/build/}"
    status=1
  fi
}
same "$work/a/build/greeting" "$work/b/greeting"
same "$work/a/build/installed/bin/greeting" "$work/b/installed/bin/greeting"
# The build-id note is there exactly when the build asks for one, by option or
# through the distribution's LDFLAGS.
asked=no
for argument in "$@"; do
  [ "$argument" != -DGREETING_BUILD_ID=ON ] || asked=yes
done
case " ${LDFLAGS:-} " in *--build-id=none*) ;; *--build-id*) asked=yes ;; esac
carries=no
# Read whole before grep -q sees it, which may stop reading early: under
# pipefail the reader's broken pipe would fail the pipeline.
sections=$(LC_ALL=C readelf -S -W "$work/a/build/installed/bin/greeting")
grep -q '\.note\.gnu\.build-id' <<<"$sections" && carries=yes
echo "build-id note asked for: $asked, carried: $carries"
[ "$asked" = "$carries" ] || { echo "FAIL: the build-id note does not follow the request"; status=1; }
packages=0
for package in "$work"/a/build/*.tar.gz "$work"/a/build/*.deb "$work"/a/build/*.rpm; do
  [ -e "$package" ] || continue
  same "$package" "$work/b/$(basename "$package")"
  packages=$((packages + 1))
done
[ "$packages" -gt 0 ] || { echo "FAIL: no package was made"; status=1; }
exit $status
