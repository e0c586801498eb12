#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the product twice from copies of the source in different folders,
# each with its own build folder, and checks that the executable, its
# stripped installed form and the packages (.tar.gz, .deb, .rpm) are the
# same to the byte, that the program has a build-id note exactly when the
# build asks for one, and that it runs: exactly the 13 bytes on standard
# error, nothing on standard output, status 0 (a flag the product fails to
# override, such as a stack protector, builds the same bytes twice but a
# program that dies).
# Usage: reproducible_build.sh CMAKE CPACK SOURCE_DIR CONFIGURE_ARGUMENT...
#          -- [EMULATOR...|none]
# (the compilers, or the toolchain file of another machine; what runs that
# machine's programs here, none where only its own kernel does)
set -euo pipefail
cmake=$1 cpack=$2 source=$3
shift 3
configure=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
[ $# -gt 0 ] || { echo "usage: reproducible_build.sh CMAKE CPACK SOURCE CONFIGURE... -- [EMULATOR...]"; exit 2; }
shift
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

build "$work/a/source" "$work/a/build" "${configure[@]}"
build "$work/elsewhere/with/a/longer/path/src" "$work/b" "${configure[@]}"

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
for argument in "${configure[@]}"; do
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
# Bytes, not $(...), which would drop a trailing line feed.
printf 'Hello World!\n' >"$work/expected"
run_status=0
if [ "${1:-}" != none ]; then
  timeout 10 "$@" "$work/a/build/installed/bin/greeting" 2>"$work/err" >"$work/out" </dev/null ||
    run_status=$?
fi
if [ "${1:-}" = none ]; then
  echo "the program is not run here: the boots under the machine's own kernel run it"
elif [ "$run_status" -ne 0 ] || ! cmp -s "$work/err" "$work/expected" || [ -s "$work/out" ]; then
  echo "FAIL: the program exited with status $run_status, wrote $(wc -c <"$work/err") bytes to" \
    "standard error ($(od -An -c "$work/err" | tr -s ' ')) and $(wc -c <"$work/out") to standard output"
  status=1
else
  echo "the program runs: the 13 bytes on standard error, nothing on standard output, status 0"
fi
packages=0
for package in "$work"/a/build/*.tar.gz "$work"/a/build/*.deb "$work"/a/build/*.rpm; do
  [ -e "$package" ] || continue
  same "$package" "$work/b/$(basename "$package")"
  packages=$((packages + 1))
done
[ "$packages" -gt 0 ] || { echo "FAIL: no package was made"; status=1; }
exit $status
