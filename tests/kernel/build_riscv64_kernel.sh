#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the smallest riscv64 kernel that boots an initramfs's /init on
# qemu's virt machine, from Debian's linux-source-6.1, since Debian 12 ships
# no riscv64 kernel.  The build's time, user and host are fixed, so two builds
# give the same Image.  Done once per CACHE, under the same lock as the
# downloads; exits 77 with a reason when a tool or the source is missing.
# Usage: build_riscv64_kernel.sh CACHE [SOURCE_TARBALL]
set -euo pipefail
cache=$(realpath -m "$1")
source=${2:-/usr/src/linux-source-6.1.tar.xz}
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
out=$cache/riscv64
[ ! -s "$out/vmlinuz" ] || exit 0
missing=()
[ -r "$source" ] || missing+=("$source not found: install linux-source-6.1")
for tool in riscv64-linux-gnu-gcc=gcc-riscv64-linux-gnu flex bison bc make; do
  command -v "${tool%%=*}" >/dev/null || missing+=("${tool%%=*} not found: install ${tool#*=}")
done
if [ ${#missing[@]} -gt 0 ]; then
  reasons=$(printf '%s; ' "${missing[@]}")
  echo "SKIPPED: ${reasons%; }"
  exit 77
fi
work=$(mktemp -d "$cache/build-riscv64.XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xf "$source" -C "$work"
tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
export KBUILD_BUILD_TIMESTAMP="1970-01-01 00:00:00 UTC" KBUILD_BUILD_USER=greeting \
  KBUILD_BUILD_HOST=greeting KBUILD_BUILD_VERSION=1
make_args=(-C "$tree" ARCH=riscv CROSS_COMPILE=riscv64-linux-gnu- -j"$(nproc)")
{
  make "${make_args[@]}" tinyconfig
  # What /init needs, and no more: the virt machine's serial console, an
  # initramfs, ELF programs, futexes, users and the firmware's calls.
  "$tree/scripts/config" --file "$tree/.config" \
    -e 64BIT -e MMU -e RISCV_ISA_C -e FPU -e PRINTK -e TTY -e SERIAL_8250 \
    -e SERIAL_8250_CONSOLE -e SERIAL_OF_PLATFORM -e BLK_DEV_INITRD -e BINFMT_ELF -e FUTEX \
    -e MULTIUSER -e SOC_VIRT -e POSIX_TIMERS -e RISCV_SBI -e RISCV_SBI_V01 -e HVC_RISCV_SBI \
   
  make "${make_args[@]}" olddefconfig
  make "${make_args[@]}" Image
} >"$cache/build-riscv64.log" 2>&1 || {
  echo "riscv64 kernel build failed: see $cache/build-riscv64.log" >&2
  exit 1
}
mkdir -p "$out"
cp "$tree/arch/riscv/boot/Image" "$out/vmlinuz.new"
echo "linux-source-6.1 $(sed -n 's/^VERSION = //p;s/^PATCHLEVEL = //p;s/^SUBLEVEL = //p' "$tree/Makefile" | paste -sd.)" >"$out/package"
mv "$out/vmlinuz.new" "$out/vmlinuz"
