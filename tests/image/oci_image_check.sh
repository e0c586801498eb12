#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the container image's structure on every architecture it holds,
# through the archive as a user loads it: index.json holds one image, an
# image index named VERSION and greeting:VERSION whose manifests carry their
# platform; index and manifests carry the standard annotations, created at
# the fixed time; each image has a config with os linux, its architecture,
# the program as entrypoint, user 65534:65534 and nothing else, created and
# history at the fixed time, and one layer of exactly usr/, usr/bin/ and
# usr/bin/greeting (0755, 0:0), whose program is an ELF executable for that
# machine, byte for byte what its build tree installs stripped.  A platform with a variant (arm/v7) carries it in the index, and
# platforms of one program share one manifest.  docker's manifest.json names
# the same configs and layers, one entry per manifest, tagged
# greeting:VERSION-ARCH[-VARIANT] for each of its platforms and the first
# platform greeting:VERSION too.  skopeo must read each platform's image.
# Usage: oci_image_check.sh CMAKE ARCHIVE VERSION EPOCH PLATFORM=ELF_MACHINE=BUILD_TREE...
#   PLATFORM is ARCH or ARCH/VARIANT, as OCI names them.
set -euo pipefail
cmake=$1 archive=$2 version=$3 epoch=$4
shift 4
fixed=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
blob() { cat "$work/oci/blobs/sha256/${1#sha256:}"; }

mkdir "$work/oci"
tar -xf "$archive" -C "$work/oci"
[ "$(tar -tf "$archive" | sort | head -1)" = "blobs/" ] || fail "the archive does not start with blobs/"
jq -e '.imageLayoutVersion == "1.0.0"' "$work/oci/oci-layout" >/dev/null || fail "no oci-layout 1.0.0"

# A loader given no name takes index.json's only image; two would make it refuse.
index=$(jq -r --arg v "$version" '.manifests | select(length == 1) | .[0] |
  select(.mediaType == "application/vnd.oci.image.index.v1+json"
    and .annotations == {"org.opencontainers.image.ref.name": $v, "io.containerd.image.name": ("greeting:" + $v)})
  | .digest' "$work/oci/index.json")
[ -n "$index" ] || { echo "FAIL: index.json is not one image index named $version: $(cat "$work/oci/index.json")"; exit 1; }
archs=("${@%%=*}")
# The attestations (oci_attestation_check.sh) name no platform of their own.
platforms=$(blob "$index" |
  jq -r '[.manifests[] | select(.annotations["vnd.docker.reference.type"] != "attestation-manifest") | .platform | "\(.os)/\(.architecture)" + (if .variant then "/" + .variant else "" end)] | join(" ")')
expected_platforms=$(printf 'linux/%s ' "${archs[@]}")
[ "$platforms" = "${expected_platforms% }" ] || fail "platforms are '$platforms', not '${expected_platforms% }'"
notes=$(jq -cn --arg v "$version" --arg c "$fixed" '{"org.opencontainers.image.title": "greeting",
  "org.opencontainers.image.description": "writes Hello World! to standard error",
  "org.opencontainers.image.version": $v, "org.opencontainers.image.licenses": "MIT",
  "org.opencontainers.image.created": $c}')
blob "$index" | jq -e --argjson n "$notes" '.annotations == $n' >/dev/null ||
  fail "the index's annotations are $(blob "$index" | jq -c .annotations), not $notes"
# What a registry push does: every platform copied, the index's digest kept.
if skopeo copy -q --all "oci-archive:$archive:$version" "oci:$work/copy:$version" 2>"$work/skopeo.log"; then
  copied=$(jq -r '.manifests[0].digest' "$work/copy/index.json")
  [ "$copied" = "$index" ] || fail "skopeo copy --all gave index $copied, not $index"
  copied=$(blob "$index" | jq -r '.manifests[].digest' | while read -r m; do
    [ -f "$work/copy/blobs/sha256/${m#sha256:}" ] || echo "$m"; done)
  [ -z "$copied" ] || fail "skopeo copy --all left out $copied"
else
  fail "skopeo copy --all: $(cat "$work/skopeo.log")"
fi

# elf_half FILE OFFSET: the 16-bit field there, in the byte order the ELF header states.
elf_half() {
  local bytes
  read -ra bytes <<<"$(od -An -tu1 -j"$2" -N2 "$1")"
  case $(od -An -tu1 -j5 -N1 "$1" | tr -d ' ') in
    1) echo $((bytes[0] | bytes[1] << 8)) ;;
    2) echo $((bytes[0] << 8 | bytes[1])) ;;
    *) echo "no byte order" ;;
  esac
}
docker_expected='[]'
for pair in "$@"; do
  platform=${pair%%=*} want_machine=${pair#*=} tree=${pair#*=*=}
  want_machine=${want_machine%%=*}
  arch=${platform%%/*} variant=
  [ "$arch" = "$platform" ] || variant=${platform#*/}
  manifest=$(blob "$index" | jq -r --arg a "$arch" --arg v "$variant" \
    '.manifests[] | select(.platform.architecture == $a and (.platform.variant // "") == $v) | .digest')
  [ "$(wc -w <<<"$manifest")" = 1 ] || { fail "$platform: not one manifest but '$manifest'"; continue; }
  config=$(blob "$manifest" | jq -r .config.digest)
  blob "$config" >"$work/config.json"
  jq -e --arg a "$arch" '.os == "linux" and .architecture == $a' "$work/config.json" >/dev/null ||
    fail "$platform: config's platform is $(jq -c '[.os, .architecture]' "$work/config.json")"
  jq -e '.config == {User: "65534:65534", Entrypoint: ["/usr/bin/greeting"]}' "$work/config.json" >/dev/null ||
    fail "$platform: config runs $(jq -c .config "$work/config.json")"
  jq -e --arg c "$fixed" '.created == $c and (.history | length > 0) and ([.history[].created] | all(. == $c))' \
    "$work/config.json" >/dev/null ||
    fail "$platform: created and history are $(jq -c '[.created, .history[].created]' "$work/config.json"), not $fixed"
  blob "$manifest" | jq -e --argjson n "$notes" '.annotations == $n' >/dev/null ||
    fail "$platform: the manifest's annotations are $(blob "$manifest" | jq -c .annotations)"
  # This platform's entry of docker's manifest.json, as it must read: the
  # manifest's entry gains its tags (the first platform's greeting:VERSION
  # before its own).
  tags=$(jq -c --arg v "$version" --arg k "${platform//\//-}" --argjson first "$([ "$docker_expected" = '[]' ] && echo 1 || echo 0)" \
    '[if $first == 1 then "greeting:" + $v else empty end, "greeting:" + $v + "-" + $k]' <<<null)
  docker_expected=$(blob "$manifest" | jq -c --argjson d "$docker_expected" --argjson tags "$tags" '
    {Config: ("blobs/sha256/" + (.config.digest | ltrimstr("sha256:"))), RepoTags: $tags,
      Layers: [.layers[].digest | "blobs/sha256/" + ltrimstr("sha256:")]} as $e
    | if any($d[]; .Config == $e.Config)
      then $d | map(if .Config == $e.Config then .RepoTags += $tags else . end) else $d + [$e] end')
  [ "$(blob "$manifest" | jq '.layers | length')" = 1 ] || fail "$platform: not one layer"
  layer=$(blob "$manifest" | jq -r '.layers[0].digest')
  listing=$(blob "$layer" | tar -tvzf - | awk '{print $1, $2, $6}')
  want=$'drwxr-xr-x 0/0 usr/\ndrwxr-xr-x 0/0 usr/bin/\n-rwxr-xr-x 0/0 usr/bin/greeting'
  [ "$listing" = "$want" ] || fail "$platform: the layer holds"$'\n'"$listing"
  blob "$layer" | tar -xzf - -C "$work" usr/bin/greeting
  elf=$(od -An -tx1 -N4 "$work/usr/bin/greeting" | tr -d ' ')
  got_machine=$(elf_half "$work/usr/bin/greeting" 18)
  [ "$elf" = 7f454c46 ] && [ "$got_machine" = "$want_machine" ] ||
    fail "$platform: the program is not an ELF executable for $arch (machine $got_machine)"
  rm -rf "$work/installed"
  timeout 120 "$cmake" --install "$tree" --strip --prefix "$work/installed" >"$work/install.log" 2>&1 ||
    { fail "$platform: $tree does not install: $(cat "$work/install.log")"; rm -rf "$work/usr"; continue; }
  cmp -s "$work/usr/bin/greeting" "$work/installed/bin/greeting" ||
    fail "$platform: the program ($(stat -c %s "$work/usr/bin/greeting") bytes) is not $tree's, installed stripped ($(stat -c %s "$work/installed/bin/greeting") bytes)"
  rm -rf "$work/usr"
  variant_option=()
  [ -z "$variant" ] || variant_option=(--override-variant "$variant")
  skopeo inspect --override-os linux --override-arch "$arch" "${variant_option[@]}" "oci-archive:$archive:$version" \
    >"$work/inspect.json" 2>"$work/skopeo.log" || { fail "$platform: skopeo: $(cat "$work/skopeo.log")"; continue; }
  jq -e --arg a "$arch" '.Architecture == $a and .Os == "linux"' "$work/inspect.json" >/dev/null ||
    fail "$platform: skopeo sees $(jq -c '[.Os, .Architecture]' "$work/inspect.json")"
  echo "ok: $platform, layer $(blob "$manifest" | jq '.layers[0].size') bytes compressed"
done
jq -e --argjson want "$docker_expected" '. == $want' "$work/oci/manifest.json" >/dev/null ||
  fail "manifest.json is $(cat "$work/oci/manifest.json"), not $docker_expected"
exit $status
