#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kernel NAME from Debian's linux-source-6.1: tinyconfig, then the
# options of tests/kernel/NAME.config, whose leading comments give ARCH,
# CROSS_COMPILE, IMAGE (the make target) and PACKAGES (the cross compiler's,
# for the skip reason).  Fails if an option the fragment sets to y is not y
# in the end: a silently dropped option is a kernel that boots and then fails
# a probe.  The build's time, user and host are fixed, so two builds give the
# same image.  Done once per CACHE, under the same lock as the downloads;
# exits 77 with a reason when a tool or the source is missing.
# Usage: build_kernel.sh CACHE NAME [SOURCE_TARBALL]
set -euo pipefail
cache=$(realpath -m "$1")
name=$2
source=${3:-/usr/src/linux-source-6.1.tar.xz}
fragment=$(dirname "$0")/$name.config
[ -r "$fragment" ] || { echo "build_kernel.sh: no $fragment" >&2; exit 2; }
field() { sed -n "s/^# $1=//p" "$fragment" | head -1; }
arch=$(field ARCH) cross=$(field CROSS_COMPILE) image=$(field IMAGE) packages=$(field PACKAGES)
[ -n "$arch" ] && [ -n "$cross" ] && [ -n "$image" ] ||
  { echo "build_kernel.sh: $fragment lacks ARCH, CROSS_COMPILE or IMAGE" >&2; exit 2; }
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
out=$cache/$name
[ ! -s "$out/vmlinuz" ] || exit 0
missing=()
[ -r "$source" ] || missing+=("$source not found: install linux-source-6.1")
command -v "${cross}gcc" >/dev/null || missing+=("${cross}gcc not found: install $packages")
for tool in flex bison bc make; do
  command -v "$tool" >/dev/null || missing+=("$tool not found: install $tool")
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
make_args=(-C "$tree" ARCH="$arch" CROSS_COMPILE="$cross" -j"${GREETING_KERNEL_JOBS:-$(nproc)}")
log=$cache/build-$name.log
{
  make "${make_args[@]}" tinyconfig
  grep '^CONFIG_\|^# CONFIG_' "$fragment" >"$work/fragment"
  (cd "$tree" && scripts/kconfig/merge_config.sh -m .config "$work/fragment")
  make "${make_args[@]}" olddefconfig
  make "${make_args[@]}" "$image"
} >"$log" 2>&1 || {
  echo "$name kernel build failed: see $log" >&2
  exit 1
}
dropped=$(grep '^CONFIG_.*=y$' "$fragment" | while read -r option; do
  grep -qx "$option" "$tree/.config" || echo "${option%=y}"
done)
if [ -n "$dropped" ]; then
  echo "$name: the configuration dropped what $fragment asks for:" $dropped >&2
  exit 1
fi
built=$tree/arch/$arch/boot/$image
[ -f "$built" ] || built=$tree/$image
mkdir -p "$out"
cp "$built" "$out/vmlinuz.new"
echo "linux-source-6.1 $(sed -n 's/^VERSION = //p;s/^PATCHLEVEL = //p;s/^SUBLEVEL = //p' "$tree/Makefile" | paste -sd.)" >"$out/package"
mv "$out/vmlinuz.new" "$out/vmlinuz"
