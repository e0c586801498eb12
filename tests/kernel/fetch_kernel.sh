#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Downloads one machine's Debian kernel, verified by apt against the archive's
# signed Release files, and leaves its image as CACHE/DEB/vmlinuz.  apt works
# on lists, a cache and a status of its own under CACHE, with the foreign
# architecture given to it alone, so the host's dpkg state and lists stay as
# they were.  Done once per CACHE: the presets of a checkout share it under a
# lock.  Exits 77 with a reason when the archive cannot be reached, and fails
# when it lacks the package.
# Usage: fetch_kernel.sh CACHE DEB METAPACKAGE
set -euo pipefail
cache=$(realpath -m "$1") deb=$2 metapackage=$3
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
out=$cache/$deb
[ ! -s "$out/vmlinuz" ] || exit 0
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources" "$out"
touch "$apt_dir/status"
# The host's own archive sources, read by a private apt.
cp /etc/apt/sources.list.d/*.sources "$apt_dir/sources/" 2>/dev/null || true
[ ! -f /etc/apt/sources.list ] || cp /etc/apt/sources.list "$apt_dir/sources.list"
touch "$apt_dir/sources.list"
apt_options=(-o "APT::Architectures::=$deb" -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::State::status=$apt_dir/status" -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root" -qq)
# Each architecture's update may drop the others' lists, so it comes right
# before that architecture's download.
if ! apt-get "${apt_options[@]}" update >"$cache/update-$deb.log" 2>&1 ||
  grep -q '^[WE]:' "$cache/update-$deb.log"; then
  echo "SKIPPED: apt could not read Debian's archive for $deb (see $cache/update-$deb.log)"
  exit 77
fi
# The metapackage names the kernel of the day; take whatever it depends on.
image=$(apt-cache "${apt_options[@]}" depends "$metapackage:$deb" |
  sed -n 's/^ *Depends: \(linux-image-[0-9][^ :]*\).*/\1/p' | head -1 || true)
# The archive answered, so a name it lacks is the machine table's mistake.
if [ -z "$image" ]; then
  echo "Debian's archive names no kernel for $metapackage:$deb" >&2
  exit 1
fi
work=$(mktemp -d "$cache/download-$deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && apt-get "${apt_options[@]}" download "$image:$deb") >"$cache/download-$deb.log" 2>&1; then
  echo "SKIPPED: apt could not download $image:$deb (see $cache/download-$deb.log)"
  exit 77
fi
dpkg-deb --fsys-tarfile "$work"/*.deb | tar -x -C "$work" --wildcards './boot/vmlinu*'
kernel=$(find "$work/boot" -name 'vmlinu*' | head -1)
echo "$image" >"$out/package"
mv "$kernel" "$out/vmlinuz.new"
mv "$out/vmlinuz.new" "$out/vmlinuz"
