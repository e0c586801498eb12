#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the container image's structure on every architecture it holds,
# through the archive as a user loads it: the index names VERSION, an image
# index whose manifests carry their platform; each image has a config with
# os linux, its architecture, the program as entrypoint and nothing else to
# run, history that is the fixed time alone, and one layer of exactly usr/,
# usr/bin/ and usr/bin/greeting (0755, 0:0), whose program is an ELF
# executable for that machine.  skopeo must read each platform's image.
# Usage: oci_image_check.sh ARCHIVE VERSION ARCH...
set -euo pipefail
archive=$1 version=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
blob() { cat "$work/oci/blobs/sha256/${1#sha256:}"; }

mkdir "$work/oci"
tar -xf "$archive" -C "$work/oci"
[ "$(tar -tf "$archive" | sort | head -1)" = "blobs/" ] || fail "the archive does not start with blobs/"
jq -e '.imageLayoutVersion == "1.0.0"' "$work/oci/oci-layout" >/dev/null || fail "no oci-layout 1.0.0"

ref=org.opencontainers.image.ref.name
index=$(jq -r --arg ref $ref --arg v "$version" \
  '.manifests[] | select(.annotations[$ref] == $v and .mediaType == "application/vnd.oci.image.index.v1+json") | .digest' \
  "$work/oci/index.json")
[ -n "$index" ] || { echo "FAIL: index.json names no image index $version"; exit 1; }
platforms=$(blob "$index" | jq -r '[.manifests[].platform | "\(.os)/\(.architecture)"] | join(" ")')
expected_platforms=$(printf 'linux/%s ' "$@")
[ "$platforms" = "${expected_platforms% }" ] || fail "platforms are '$platforms', not '${expected_platforms% }'"

declare -A machine=([amd64]=62 [arm64]=183 [riscv64]=243 [s390x]=22)
# An ELF file's e_machine, in the byte order its identification byte
# EI_DATA gives (1 little-endian, 2 big-endian), whatever the host's.
elf_machine() {
  local data low high
  data=$(od -An -tu1 -j5 -N1 "$1" | tr -d ' ')
  read -r low high < <(od -An -tu1 -j18 -N2 "$1")
  [ "$data" = 2 ] && { local t=$low; low=$high; high=$t; }
  echo $((high * 256 + low))
}
for arch in "$@"; do
  manifest=$(blob "$index" | jq -r --arg a "$arch" '.manifests[] | select(.platform.architecture == $a) | .digest')
  [ -n "$manifest" ] || { fail "$arch: no manifest"; continue; }
  config=$(blob "$manifest" | jq -r .config.digest)
  blob "$config" >"$work/config.json"
  jq -e --arg a "$arch" '.os == "linux" and .architecture == $a' "$work/config.json" >/dev/null ||
    fail "$arch: config's platform is $(jq -c '[.os, .architecture]' "$work/config.json")"
  jq -e '.config == {Entrypoint: ["/usr/bin/greeting"]}' "$work/config.json" >/dev/null ||
    fail "$arch: config runs $(jq -c .config "$work/config.json")"
  created=$(jq -r .created "$work/config.json")
  jq -e --arg c "$created" '[.history[].created] | all(. == $c)' "$work/config.json" >/dev/null ||
    fail "$arch: history times differ from the image's"
  [ "$(blob "$manifest" | jq '.layers | length')" = 1 ] || fail "$arch: not one layer"
  layer=$(blob "$manifest" | jq -r '.layers[0].digest')
  listing=$(blob "$layer" | tar -tvzf - | awk '{print $1, $2, $6}')
  want=$'drwxr-xr-x 0/0 usr/\ndrwxr-xr-x 0/0 usr/bin/\n-rwxr-xr-x 0/0 usr/bin/greeting'
  [ "$listing" = "$want" ] || fail "$arch: the layer holds"$'\n'"$listing"
  blob "$layer" | tar -xzf - -C "$work" usr/bin/greeting
  elf=$(od -An -tx1 -N4 "$work/usr/bin/greeting" | tr -d ' ')
  got_machine=$(elf_machine "$work/usr/bin/greeting")
  [ "$elf" = 7f454c46 ] && [ "$got_machine" = "${machine[$arch]}" ] ||
    fail "$arch: the program is not an ELF executable for $arch (machine $got_machine)"
  rm -rf "$work/usr"
  skopeo inspect --override-os linux --override-arch "$arch" "oci-archive:$archive:$version" \
    >"$work/inspect.json" 2>"$work/skopeo.log" || { fail "$arch: skopeo: $(cat "$work/skopeo.log")"; continue; }
  jq -e --arg a "$arch" '.Architecture == $a and .Os == "linux"' "$work/inspect.json" >/dev/null ||
    fail "$arch: skopeo sees $(jq -c '[.Os, .Architecture]' "$work/inspect.json")"
  echo "ok: $arch, layer $(blob "$manifest" | jq '.layers[0].size') bytes compressed"
done
exit $status
