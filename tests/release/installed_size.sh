#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build, stripped, into a scratch prefix and checks what a user
# gets: the executable within its size budget, with no compiler banner,
# writing exactly the greeting line; the manual page, the license and the
# history beside it.
# Usage: installed_size.sh CMAKE BUILD_DIR MAX_BYTES [EMULATOR...|none]
# (none: the machine's programs run under its own kernel alone, whose boots
# prove the run)
set -euo pipefail
cmake=$1 build=$2 max=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
timeout 120 "$cmake" --install "$build" --strip --prefix "$prefix" >/dev/null
program=$prefix/bin/greeting
size=$(stat -c %s "$program")
echo "installed bin/greeting: $size bytes (budget $max)"
status=0
fail() { echo "FAIL: $*"; status=1; }
for document in share/man/man1/greeting.1.gz share/doc/greeting/copyright \
    share/doc/greeting/changelog.gz; do
  [ -f "$prefix/$document" ] || fail "$document is not installed"
done
# Whichever ELF reader is here; a failing reader must fail the test, so its
# output is taken first and only then searched.
reader=$(command -v readelf || command -v llvm-readelf || true)
[ -n "$reader" ] || { echo "SKIPPED: readelf or llvm-readelf not found: install binutils"; exit 77; }
sections=$(LC_ALL=C "$reader" -S -W "$program")
grep -q ' \.text ' <<<"$sections" || fail "$reader lists no .text section: $sections"
if grep -q ' \.comment ' <<<"$sections"; then
  fail "the executable carries a .comment section"
fi
# Bytes, not $(...): command substitution would drop a trailing line feed or
# NUL and so hide a wrong line end.
printf 'Hello World!\n' >"$prefix/expected"
if [ "${1:-}" = none ]; then
  echo "not run here: the boots under the machine's own kernel run it"
else
  run_status=0
  timeout 10 "$@" "$program" 2>"$prefix/err" >"$prefix/out" </dev/null || run_status=$?
  [ "$run_status" -eq 0 ] || fail "the installed program exited with status $run_status"
  cmp -s "$prefix/err" "$prefix/expected" ||
    fail "the installed program wrote $(od -An -c "$prefix/err" | tr -s ' ') to standard error"
  [ ! -s "$prefix/out" ] || fail "the installed program wrote to standard output"
fi
# A build-id note, there when the build asks for one, may come on top: its
# bytes, a program header and a section header (64-bit ELF), its name and
# the padding that realigns what follows it.
section=.note.gnu.build-id
note=$(LC_ALL=C readelf -S -W "$program" |
  sed -n 's/.*\.note\.gnu\.build-id  *NOTE  *[0-9a-f]*  *[0-9a-f]*  *\([0-9a-f]*\) .*/\1/p')
if [ -n "$note" ]; then
  allowance=$((0x$note + 56 + 64 + ${#section} + 1 + 7))
  echo "with a build-id note of $((0x$note)) bytes: $allowance bytes more allowed"
  max=$((max + allowance))
fi
[ "$size" -le "$max" ] || fail "over budget"
exit $status
