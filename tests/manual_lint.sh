#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page as the build makes it: mandoc's and groff's strictest
# checks report nothing, and it carries the project's version.
# Usage: manual_lint.sh PAGE VERSION MANDOC GROFF
set -euo pipefail
page=$1 version=$2 mandoc=$3 groff=$4
status=0
out=$("$mandoc" -Tlint -W all "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "mandoc: $out"; status=1; }
out=$("$groff" -man -ww -z "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "groff: $out"; status=1; }
grep -q "^\.TH GREETING 1 [0-9-]* \"greeting $version\"" "$page" ||
  { echo "FAIL: the page does not carry version $version"; status=1; }
[ $status -eq 0 ] && echo "manual page: clean"
exit $status
