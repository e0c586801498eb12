#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kernel NAME from Debian's linux-source-6.1, for a machine whose
# kernel Debian 12 does not ship or qemu cannot boot: tinyconfig, then the
# options of tests/kernel/NAME.config, whose header lines name the
# architecture, the cross compiler, the image to copy and the compiler's
# packages; a NAME.patch beside it, where there is one, is applied to the
# source first (patch -p1), for what no option can change.  The build's
# time, user, host and version are fixed, so two builds give the same image.  Done once per CACHE, under a lock of the
# kernel's own, so that a long build holds up no download (which share apt's
# folder under CACHE/lock) and no other kernel's build; exits 77 with a
# reason when a tool or the source is missing.
# Usage: build_kernel.sh CACHE NAME [SOURCE_TARBALL]
set -euo pipefail
cache=$(realpath -m "$1")
name=$2
source=${3:-/usr/src/linux-source-6.1.tar.xz}
fragment=$(dirname "$(realpath "$0")")/$name.config
patch_file=${fragment%.config}.patch
[ -r "$fragment" ] || { echo "build_kernel.sh: no $fragment" >&2; exit 2; }
header() {
  sed -n "s/^# $1=\([^ ]*\).*/\1/p" "$fragment" | head -1
}
arch=$(header ARCH) cross=$(header CROSS_COMPILE) image=$(header IMAGE) packages=$(header PACKAGES)
dtb=$(header DTB)
for field in arch cross image packages; do
  [ -n "${!field}" ] || { echo "build_kernel.sh: $fragment names no ${field^^}" >&2; exit 2; }
done
mkdir -p "$cache"
exec 9>"$cache/$name.lock"
flock 9
out=$cache/$name
[ ! -s "$out/vmlinuz" ] || exit 0
missing=()
[ -r "$source" ] || missing+=("$source not found: install linux-source-6.1")
tools=("${cross}gcc=${packages//,/ }" flex bison bc make)
[ ! -e "$patch_file" ] || tools+=(patch)
for tool in "${tools[@]}"; do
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
if [ -e "$patch_file" ]; then
  patch -d "$tree" -p1 --quiet --no-backup-if-mismatch <"$patch_file" ||
    { echo "build_kernel.sh: $patch_file does not apply to $source" >&2; exit 1; }
fi
export KBUILD_BUILD_TIMESTAMP="1970-01-01 00:00:00 UTC" KBUILD_BUILD_USER=greeting \
  KBUILD_BUILD_HOST=greeting KBUILD_BUILD_VERSION=1
make_args=(-C "$tree" ARCH="$arch" CROSS_COMPILE="$cross" -j"${GREETING_KERNEL_JOBS:-$(nproc)}")
log=$cache/build-$name.log
{
  make "${make_args[@]}" tinyconfig
  grep -E '^(CONFIG_[A-Za-z0-9_]+=|# CONFIG_[A-Za-z0-9_]+ is not set)' "$fragment" >>"$tree/.config"
  make "${make_args[@]}" olddefconfig
} >"$log" 2>&1 || {
  echo "$name kernel configuration failed: see $log" >&2
  exit 1
}
# An option olddefconfig dropped, for a dependency the fragment lacks, or
# turned on, for another option that selects it (ppc's AltiVec, which the
# programs must not need), gives a kernel that boots and then fails a probe
# or passes one it should not: name it here, before the build.
dropped=() added=()
while read -r option; do
  grep -qx "$option" "$tree/.config" || dropped+=("${option%=y}")
done < <(grep -E '^CONFIG_[A-Za-z0-9_]+=y' "$fragment")
while read -r option; do
  ! grep -q "^$option=" "$tree/.config" || added+=("$(grep "^$option=" "$tree/.config")")
done < <(sed -n 's/^# \(CONFIG_[A-Za-z0-9_]*\) is not set$/\1/p' "$fragment")
if [ ${#dropped[@]} -gt 0 ]; then
  echo "$name kernel: $fragment asks for ${dropped[*]}, which the final .config lacks" >&2
fi
if [ ${#added[@]} -gt 0 ]; then
  echo "$name kernel: $fragment leaves out what the final .config has: ${added[*]}" >&2
fi
[ ${#dropped[@]} -eq 0 ] && [ ${#added[@]} -eq 0 ] || exit 1
make "${make_args[@]}" "$image" ${dtb:+"$dtb"} >>"$log" 2>&1 || {
  echo "$name kernel build failed: see $log" >&2
  exit 1
}
mkdir -p "$out"
built=$tree/arch/$arch/boot/$image
[ -f "$built" ] || built=$tree/$image
cp "$built" "$out/vmlinuz.new"
if [ -n "$dtb" ]; then
  cp "$tree/arch/$arch/boot/dts/$dtb" "$out/${dtb##*/}"
fi
echo "linux-source-6.1 $(sed -n 's/^VERSION = //p;s/^PATCHLEVEL = //p;s/^SUBLEVEL = //p' "$tree/Makefile" | paste -sd.)" >"$out/package"
mv "$out/vmlinuz.new" "$out/vmlinuz"
