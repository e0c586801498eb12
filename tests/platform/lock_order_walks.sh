#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The lock-order check (lock_order.sh) on two hand-made release-6
# disassemblies, whose shapes no compiler's lock gives today: the fence
# after a local label the assembler kept as a symbol, which must pass, and
# a read-modify-write whose success takes a compact branch (no delay slot)
# past the fence, which must fail.  Read as a delay slot, the fence would
# seem to lie on both ways.
# Usage: lock_order_walks.sh LOCK_ORDER FIXTURES RMW_END ACQUIRE RELEASE RMW_START
#          BRANCH JUMP LEAVE DELAY_SLOTS NO_DELAY  (a release-6 machine's rows)
set -euo pipefail
lock_order=$1 fixtures=$2 rmw_end=$3 acquire=$4 release=$5 rmw_start=$6
branch=$7 jump=$8 leave=$9 delay_slots=${10} no_delay=${11:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An objdump that prints the file it is given, already disassembled.
printf '#!/bin/sh\nfor last; do :; done\nexec cat "$last"\n' >"$work/objdump"
chmod +x "$work/objdump"
check() {
  bash "$lock_order" "$work/objdump" "$fixtures/$1.txt" "$rmw_end" "$acquire" "$release" \
    "$rmw_start" "$branch" "$jump" "$leave" "$delay_slots" "" "" "$no_delay" >"$work/out" 2>&1
}
status=0
if check fenced_after_local_label; then
  echo "ok: the fence after a kept local label is on every path"
else
  echo "FAIL: a lock fenced after a kept local label was refused:"; cat "$work/out"; status=1
fi
if check unfenced_behind_compact_branch; then
  echo "FAIL: a compact branch past the fence passed:"; cat "$work/out"; status=1
elif grep -q 'is not acquire: a path leaves' "$work/out"; then
  echo "ok: the compact branch's way past the fence is found: $(grep -m1 'is not acquire' "$work/out")"
else
  echo "FAIL: the compact branch's fixture failed otherwise:"; cat "$work/out"; status=1
fi
exit $status
