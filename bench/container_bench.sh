#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cost of running the image under crun, against crun running an image
# whose program only calls exit_group: both bundles unpacked once, then runs
# alternated pair by pair so that the machine's drift falls on both alike.
# Prints the median time of each and the median of the per-pair ratios.  A
# benchmark: nothing here passes or fails.  Needs root.
# Usage: container_bench.sh PAIRS IMAGE_SCRIPT LAYOUT VERSION ARCH EXIT_ONLY_PROGRAM
set -euo pipefail
pairs=$1 script=$2 layout=$3 version=$4 arch=$5 floor_program=$6
[ "$(id -u)" = 0 ] || { echo "container_bench: needs root"; exit 1; }
work=$(mktemp -d)
trap 'crun --root "$work/state" delete -f bench-a >/dev/null 2>&1 || true
      crun --root "$work/state" delete -f bench-b >/dev/null 2>&1 || true
      rm -rf "$work"' EXIT
cp "$floor_program" "$work/exit_only"
strip "$work/exit_only"
bash "$script" "$work/floor-image" floor 0 "only exits" "$arch=$work/exit_only" >/dev/null
# umoci unpacks a single image, not an index: skopeo takes this machine's out.
skopeo copy -q --override-arch "$arch" "oci:$layout:$version" "oci:$work/one:greeting"
skopeo copy -q --override-arch "$arch" "oci:$work/floor-image/oci:floor" "oci:$work/one:floor"
umoci unpack --image "$work/one:greeting" "$work/greeting" >/dev/null
umoci unpack --image "$work/one:floor" "$work/floor" >/dev/null
for bundle in greeting floor; do
  jq '.process.terminal = false' "$work/$bundle/config.json" >"$work/c" && mv "$work/c" "$work/$bundle/config.json"
done
mkdir -p "$work/state"
# crun 1.8 and this host's hybrid cgroups: see tests/image/oci_runtime.sh.
# A run that fails ends the benchmark with crun's own reason, which the build
# tool would otherwise reduce to its subcommand's status.
once() {  # once BUNDLE: nanoseconds of one crun run
  local start end
  start=$(date +%s%N)
  if ! unshare -m sh -c 'umount /sys/fs/cgroup/unified 2>/dev/null; exec "$@"' sh \
    crun --root "$work/state" run -b "$work/$1" "bench-$2" </dev/null >/dev/null 2>"$work/crun.err"; then
    echo "container_bench: crun could not run the $1 image: $(tail -3 "$work/crun.err")" >&2
    exit 1
  fi
  end=$(date +%s%N)
  echo $((end - start))
}
for _ in 1 2 3 4 5; do once floor a >/dev/null; once greeting b >/dev/null; done
: >"$work/times"
for _ in $(seq "$pairs"); do
  floor=$(once floor a)
  greeting=$(once greeting b)
  echo "$floor $greeting" >>"$work/times"
done
awk '{ f[NR] = $1; g[NR] = $2; r[NR] = $2 / $1 }
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END { printf "crun run, %d alternating pairs: exit-only image %.1f ms, greeting image %.1f ms, median ratio %.3f\n",
        NR, median(f, NR) / 1e6, median(g, NR) / 1e6, median(r, NR) }' "$work/times"
