#!/usr/bin/env bash
# Installs the build, stripped, into a scratch prefix and checks what a user
# gets: the executable within its size budget, and the manual page.
# Usage: installed_size.sh CMAKE BUILD_DIR MAX_BYTES
set -euo pipefail
cmake=$1 build=$2 max=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --strip --prefix "$prefix" >/dev/null
size=$(stat -c %s "$prefix/bin/greeting")
echo "installed bin/greeting: $size bytes (budget $max)"
[ -f "$prefix/share/man/man1/greeting.1" ] || { echo "FAIL: no manual page installed"; exit 1; }
out=$("$prefix/bin/greeting" 2>&1 >/dev/null)
[ "$out" = "Hello World!" ] || { echo "FAIL: the installed program wrote '$out'"; exit 1; }
[ "$size" -le "$max" ] || { echo "FAIL: over budget"; exit 1; }
