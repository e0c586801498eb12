#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kernel NAME from Debian's linux-source-6.1 for a machine Debian
# ships no kernel for that qemu boots: tinyconfig, then the options of
# tests/kernel/NAME.config, whose header names the architecture, the cross
# compiler, the image and the compiler's packages.  An option the fragment
# asks for that the final configuration lacks fails the build: a kernel
# without it would boot and then fail a probe.  The build's time, user, host
# and version are fixed, so two builds give the same image.  Done once per
# CACHE, under the same lock as the downloads; exits 77 with a reason when a
# tool or the source is missing.
# Usage: build_kernel.sh CACHE NAME [SOURCE_TARBALL]
set -euo pipefail
cache=$(realpath -m "$1") name=$2
source=${3:-/usr/src/linux-source-6.1.tar.xz}
fragment=$(dirname "$(realpath "$0")")/$name.config
[ -r "$fragment" ] || { echo "no kernel configuration $fragment" >&2; exit 2; }
header() { sed -n "s/^# $1=\([^ ]*\).*/\1/p" "$fragment" | head -1; }
arch=$(header ARCH) cross=$(header CROSS_COMPILE) image=$(header IMAGE) packages=$(header PACKAGES)
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
out=$cache/$name
[ ! -s "$out/vmlinuz" ] || exit 0
missing=()
[ -r "$source" ] || missing+=("$source not found: install linux-source-6.1")
for tool in "${cross}gcc=$packages" flex=flex bison=bison bc=bc make=make; do
  command -v "${tool%%=*}" >/dev/null || missing+=("${tool%%=*} not found: install ${tool#*=}")
done
if [ ${#missing[@]} -gt 0 ]; then
  reasons=$(printf '%s; ' "${missing[@]}")
  echo "SKIPPED: ${reasons%; }"
  exit 77
fi
work=$(mktemp -d "$cache/build-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xf "$source" -C "$work"
tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
export KBUILD_BUILD_TIMESTAMP="1970-01-01 00:00:00 UTC" KBUILD_BUILD_USER=greeting \
  KBUILD_BUILD_HOST=greeting KBUILD_BUILD_VERSION=1
make_args=(-C "$tree" ARCH="$arch" CROSS_COMPILE="$cross" -j"${GREETING_KERNEL_JOBS:-4}")
log=$cache/build-$name.log
{
  make "${make_args[@]}" tinyconfig
  # Kconfig takes the last assignment of a symbol, so the fragment's win.
  grep -E '^(CONFIG_|# CONFIG_[A-Z0-9_]+ is not set)' "$fragment" >>"$tree/.config"
  make "${make_args[@]}" olddefconfig
} >"$log" 2>&1 || {
  echo "$name kernel configuration failed: see $log" >&2
  exit 1
}
dropped=()
for option in $(sed -n 's/^\(CONFIG_[A-Z0-9_]*\)=y$/\1/p' "$fragment"); do
  grep -qx "$option=y" "$tree/.config" || dropped+=("$option")
done
if [ ${#dropped[@]} -gt 0 ]; then
  echo "$name: the configuration dropped ${dropped[*]} (their dependencies are unmet)" >&2
  exit 1
fi
make "${make_args[@]}" "$image" >>"$log" 2>&1 || {
  echo "$name kernel build failed: see $log" >&2
  exit 1
}
built=$tree/arch/$arch/boot/$image
[ -f "$built" ] || built=$tree/$image
mkdir -p "$out"
cp "$built" "$out/vmlinuz.new"
echo "linux-source-6.1 $(sed -n 's/^VERSION = //p;s/^PATCHLEVEL = //p;s/^SUBLEVEL = //p' "$tree/Makefile" | paste -sd.)" >"$out/package"
mv "$out/vmlinuz.new" "$out/vmlinuz"
