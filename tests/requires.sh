#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test's command if what it needs is here, and otherwise reports the
# test skipped (status 77) with one line naming what to install.
# Usage: requires.sh [--root REASON] [TOOL[|OTHER][=PACKAGE]...] -- COMMAND...
set -euo pipefail
if [ "${1:-}" = --root ]; then
  if [ "$(id -u)" != 0 ]; then echo "SKIPPED: $2"; exit 77; fi
  shift 2
fi
missing=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  requirement=$1 found=
  IFS='|' read -r -a names <<<"${requirement%%=*}"
  package=${names[0]}
  [ "$requirement" = "${requirement#*=}" ] || package=${requirement#*=}
  for name in "${names[@]}"; do
    if command -v "$name" >/dev/null; then found=1; break; fi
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
  echo "SKIPPED: ${reasons%; }"
  exit 77
fi
exec "$@"
