#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test's command if what it needs is here, and otherwise reports the
# test skipped (status 77) with one line naming what to install.  A skip, the
# command's own included, leaves its reason in RECORD for ctest's summary of
# the run (cmake/skip_summary.cmake).
# Usage: requires.sh NAME RECORD [--skip REASON] [--after SETUP]... [--root REASON]
#          [TOOL[|OTHER][=PACKAGE]...] -- COMMAND...
# --skip: the build already knows the test cannot run here, and why.
# --after: the test needs what the set-up test SETUP makes, so where SETUP
# skipped in this run (its record lies beside RECORD), this test skips too,
# with SETUP's reason, instead of failing for want of what SETUP would make.
set -euo pipefail
name=$1 record=$2
shift 2
skip() {
  echo "SKIPPED: $1"
  mkdir -p "$(dirname "$record")"
  echo "$name: $1" >"$record"
  exit 77
}
[ "${1:-}" != --skip ] || skip "$2"
while [ "${1:-}" = --after ]; do
  setup=$(dirname "$record")/$2
  if [ -f "$setup" ]; then
    reason=$(head -1 "$setup")
    skip "its set-up $2 skipped: ${reason#"$2: "}"
  fi
  shift 2
done
if [ "${1:-}" = --root ]; then
  [ "$(id -u)" = 0 ] || skip "$2"
  shift 2
fi
missing=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  requirement=$1 found=
  IFS='|' read -r -a names <<<"${requirement%%=*}"
  package=${names[0]}
  [ "$requirement" = "${requirement#*=}" ] || package=${requirement#*=}
  for tool in "${names[@]}"; do
    if command -v "$tool" >/dev/null; then found=1; break; fi
  done
  if [ -z "$found" ]; then
    list=${names[*]}
    missing+=("${list// / or } not found: install $package")
  fi
  shift
done
[ "${1:-}" = -- ] || { echo "requires.sh: no -- before the command" >&2; exit 2; }
shift
if [ ${#missing[@]} -gt 0 ]; then
  reasons=$(printf '%s; ' "${missing[@]}")
  skip "${reasons%; }"
fi
# The command's output passes through as it comes, and is kept to find the
# reason should the command itself decide to skip.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
set +e
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -eq 77 ]; then
  reason=$(sed -n 's/^[Ss][Kk][Ii][Pp][Pp][Ee][Dd]: //p' "$output" | tail -1)
  mkdir -p "$(dirname "$record")"
  echo "$name: ${reason:-(no reason given)}" >"$record"
fi
exit "$status"
