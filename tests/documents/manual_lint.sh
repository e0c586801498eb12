#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page as the build makes it: mandoc's and groff's strictest
# checks report nothing, it carries the project's version, no word is
# hyphenated across lines at any terminal width, and its sections are the
# ones man-pages(7) asks for, AUTHORS and COPYRIGHT included, in its order;
# and its NOTES name every machine of the build's table, so that a machine
# added there and not here fails.
# Usage: manual_lint.sh PAGE VERSION MANDOC GROFF MACHINE...
set -euo pipefail
page=$1 version=$2 mandoc=$3 groff=$4
shift 4
machines=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
out=$("$mandoc" -Tlint -W all "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "mandoc: $out"; status=1; }
out=$("$groff" -man -ww -z "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "groff: $out"; status=1; }
grep -q "^\.TH GREETING 1 [0-9-]* \"greeting $version\"" "$page" ||
  fail "the page does not carry version $version"

# A page that hyphenates renders differently once groff is told not to
# (HY 0); which words break depends on the width, so every usual one is tried.
hyphenated=""
for width in $(seq 40 120); do
  "$groff" -man -Tutf8 -rLL="${width}n" "$page" >"$work/as-is" 2>/dev/null
  "$groff" -man -Tutf8 -rHY=0 -rLL="${width}n" "$page" >"$work/unhyphenated" 2>/dev/null
  cmp -s "$work/as-is" "$work/unhyphenated" || hyphenated+=" $width"
done
[ -z "$hyphenated" ] || fail "words are hyphenated across lines at widths$hyphenated"

# man-pages(7)'s sections in its order (CONFORMING TO is STANDARDS' older name).
order=(NAME SYNOPSIS CONFIGURATION DESCRIPTION OPTIONS "EXIT STATUS" "RETURN VALUE" ERRORS
  ENVIRONMENT FILES ATTRIBUTES VERSIONS STANDARDS "CONFORMING TO" HISTORY NOTES CAVEATS BUGS
  EXAMPLES AUTHORS "REPORTING BUGS" COPYRIGHT "SEE ALSO")
required=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" AUTHORS COPYRIGHT "SEE ALSO")
mapfile -t sections < <(sed -n 's/^\.SH  *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$page")
last=-1
for section in "${sections[@]}"; do
  position=-1
  for i in "${!order[@]}"; do [ "${order[$i]}" != "$section" ] || position=$i; done
  if [ $position -lt 0 ]; then
    fail "section $section is not one of man-pages(7)'s"
  elif [ $position -le $last ]; then
    fail "section $section is out of man-pages(7)'s order"
  fi
  [ $position -lt $last ] || last=$position
done
# A here-string, not a pipe: grep -q stops reading at its first match, and
# pipefail would then count the writer's broken pipe as a missing section.
listed=$(printf '%s\n' "${sections[@]}")
for section in "${required[@]}"; do
  grep -qx "$section" <<<"$listed" || fail "no $section section"
done
copyright=$(sed -n '/^\.SH COPYRIGHT/,/^\.SH/p' "$page")
grep -q MIT <<<"$copyright" && grep -q LICENSE <<<"$copyright" ||
  fail "COPYRIGHT names no MIT license and no license file"
# x86_64, the folder's name, is x86-64 in prose.
[ ${#machines[@]} -gt 0 ] || fail "no machines given"
notes=$("$groff" -man -Tascii -P-cbou "$page" 2>/dev/null | sed -n '/^NOTES/,/^[A-Z]/p')
for machine in "${machines[@]}"; do
  grep -qw -e "$machine" -e "${machine//_/-}" <<<"$notes" || fail "NOTES do not name the machine $machine"
done
[ $status -eq 0 ] && echo "manual page: clean, every machine named"
exit $status
