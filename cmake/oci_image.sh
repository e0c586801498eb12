#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the container image of just the program: an OCI image layout and an
# archive of it, the same bytes from any folder, umask, time zone or user.
# Per architecture, one layer holding usr/, usr/bin/ and usr/bin/greeting
# (0755, owner 0:0) and a config whose entrypoint is the program, run as
# 65534:65534; over them, an image index whose manifests carry their
# platform.  Index and manifests carry the org.opencontainers.image.*
# title, description, version, licenses and created annotations.
#
# The one archive serves three readers:
# - as an OCI archive, its index.json holds a single descriptor, the image
#   index, named VERSION (for skopeo and the like) and greeting:VERSION (the
#   name podman load gives an archive's only image), from which a loader
#   takes its own platform;
# - docker load reads manifest.json instead, the older archive format, which
#   has no platforms: it names the first platform's image greeting:VERSION and
#   each platform's greeting:VERSION-ARCH (greeting:VERSION-ARCH-VARIANT where
#   the platform has a variant), all pointing at the same blobs.
#
# Each platform manifest has an attestation manifest in the index, as
# Docker's image attestation storage lays them out: platform unknown/unknown,
# annotated vnd.docker.reference.type attestation-manifest and
# vnd.docker.reference.digest the platform manifest's digest; its layers are
# the program's SBOM and provenance (in-toto statements, verbatim, as its
# build wrote them beside its packages), its config names them as its diff_ids.
#
# Platforms whose programs are the same bytes (ARM's v5 and v6, one program)
# get the same layer, config and so manifest: the index names that manifest
# once per platform, and manifest.json gives its one entry each one's tag.
#
# Who writes what:
# - GNU tar writes each layer's tar (sorted, ustar, owner 0, the fixed time),
#   since umoci's own repack would take the disk's times and the umask's
#   modes, and add a root entry;
# - umoci makes the layout, adds each layer verbatim (compressing it),
#   writes each config and manifest with the fixed time, and drops orphan
#   blobs;
# - this script writes the attestation manifests and their blobs, the image
#   index, index.json and manifest.json, since umoci writes no platform
#   fields and knows no attestations, and the archive, with GNU tar.
#
# Usage: oci_image.sh OUTPUT_DIR VERSION EPOCH DESCRIPTION PLATFORM=PROGRAM=STATEMENTS...
#   PLATFORM is OCI's architecture (amd64, arm64, riscv64), and its variant
#   after a slash where it has one (arm/v7); PROGRAM the stripped executable
#   for it; STATEMENTS.spdx.json and STATEMENTS.provenance.json its SBOM and
#   provenance.  OUTPUT_DIR gets oci/ (the layout) and
#   greeting-VERSION.oci.tar.
set -euo pipefail
out=$1 version=$2 epoch=$3 description=$4
shift 4
[ $# -gt 0 ] || { echo "no program given" >&2; exit 2; }
for tool in umoci jq; do
  command -v "$tool" >/dev/null ||
    { echo "oci_image.sh: $tool not found: install it with: bash tools/install-packages image" >&2; exit 1; }
done
# Everything the image holds is stated here, not taken from the builder.
export TZ=UTC LC_ALL=C
umask 022
created=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
layout=$out/oci
rm -rf "$layout" "$out/greeting-$version.oci.tar"
mkdir -p "$out"

stamp() { touch -h -d "@$epoch" "$@"; }
tar_fixed() {  # tar_fixed DIR ARCHIVE ENTRY...: a tar that depends on nothing but its input
  local dir=$1 archive=$2
  shift 2
  tar --format=ustar -b1 --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode='u=rwX,go=rX' -C "$dir" -cf "$archive" "$@"
}
descriptor() {  # descriptor MEDIA_TYPE FILE: an OCI descriptor of the file, as JSON
  jq -cn --arg type "$1" --arg digest "sha256:$(sha256sum "$2" | cut -d' ' -f1)" \
    --argjson size "$(stat -c %s "$2")" '{mediaType: $type, digest: $digest, size: $size}'
}
manifest_type=application/vnd.oci.image.manifest.v1+json
index_type=application/vnd.oci.image.index.v1+json
name=greeting:$version
# The standard annotations, the same on the index and on every manifest.
oci=org.opencontainers.image
annotations=("$oci.title=greeting" "$oci.description=$description" "$oci.version=$version"
  "$oci.licenses=MIT" "$oci.created=$created")
annotations_json=$(printf '%s\n' "${annotations[@]}" |
  jq -cRn '[inputs | capture("^(?<key>[^=]*)=(?<value>.*)$")] | from_entries')

umoci init --layout "$layout"
entries=()
docker_entries=()
attested=()  # MANIFEST=STATEMENTS, one for each platform manifest
for pair in "$@"; do
  platform=${pair%%=*} rest=${pair#*=}
  program=${rest%%=*} statements=${rest#*=}
  arch=${platform%%/*} variant=
  [ "$arch" = "$platform" ] || variant=${platform#*/}
  # The platform's name in refs and tags, where a slash cannot stand.
  key=${platform//\//-}
  [ -f "$program" ] || { echo "no program for $platform: $program" >&2; exit 1; }
  for kind in spdx provenance; do
    [ -f "$statements.$kind.json" ] || { echo "no $kind statement for $platform: $statements.$kind.json" >&2; exit 1; }
  done
  root=$work/$key
  mkdir -p "$root/usr/bin"
  cp "$program" "$root/usr/bin/greeting"
  chmod 0755 "$root/usr" "$root/usr/bin" "$root/usr/bin/greeting"
  stamp "$root/usr" "$root/usr/bin" "$root/usr/bin/greeting"
  tar_fixed "$root" "$work/$key.tar" usr
  # The config names the architecture alone, so that variants of one
  # program share it; the index names each variant.
  umoci new --image "$layout:$version-$key"
  umoci raw add-layer --image "$layout:$version-$key" --history.created "$created" \
    --history.created_by "greeting $version" "$work/$key.tar"
  umoci config --image "$layout:$version-$key" --no-history --created "$created" \
    --os linux --architecture "$arch" --config.entrypoint /usr/bin/greeting \
    --config.user 65534:65534 "${annotations[@]/#/--manifest.annotation=}"
  manifest=$(jq -r --arg ref "$version-$key" \
    '.manifests[] | select(.annotations["org.opencontainers.image.ref.name"] == $ref) | .digest' \
    "$layout/index.json")
  echo "manifest $platform $manifest"
  [[ " ${attested[*]} " == *" $manifest="* ]] || attested+=("$manifest=$statements")
  manifest_json=$layout/blobs/sha256/${manifest#sha256:}
  tags=("greeting:$version-$key")
  [ ${#entries[@]} -gt 0 ] || tags=("$name" "${tags[@]}")
  # docker load takes paths within the archive, not digests; a manifest
  # already listed gets this platform's tags on its entry.
  docker_entries+=("$(jq -c --args '{Config: ("blobs/sha256/" + (.config.digest | ltrimstr("sha256:"))),
    RepoTags: $ARGS.positional, Layers: [.layers[].digest | "blobs/sha256/" + ltrimstr("sha256:")]}' \
    "${tags[@]}" <"$manifest_json")")
  entries+=("$(descriptor $manifest_type "$layout/blobs/sha256/${manifest#sha256:}" |
    jq -c --arg arch "$arch" --arg variant "$variant" \
      '. + {platform: ({architecture: $arch, os: "linux"} + if $variant == "" then {} else {variant: $variant} end)}')")
done
umoci gc --layout "$layout"

# blob FILE: stores the file as a blob of the layout.
blob() { cp "$1" "$layout/blobs/sha256/$(sha256sum "$1" | cut -d' ' -f1)"; }
for pair in "${attested[@]}"; do
  manifest=${pair%%=*} statements=${pair#*=}
  layers=()
  for kind in spdx provenance; do
    file=$statements.$kind.json
    blob "$file"
    layers+=("$(descriptor application/vnd.in-toto+json "$file" |
      jq -c --arg p "$(jq -r .predicateType "$file")" '. + {annotations: {"in-toto.io/predicate-type": $p}}')")
  done
  config=$work/attestation-config.json
  printf '%s\n' "${layers[@]}" |
    jq -cs '{architecture: "unknown", os: "unknown", config: {}, rootfs: {type: "layers", diff_ids: [.[].digest]}}' |
    tr -d '\n' >"$config"
  blob "$config"
  attestation=$work/attestation.json
  printf '%s\n' "${layers[@]}" |
    jq -cs --arg type $manifest_type --argjson config "$(descriptor application/vnd.oci.image.config.v1+json "$config")" \
      '{schemaVersion: 2, mediaType: $type, config: $config, layers: .}' | tr -d '\n' >"$attestation"
  blob "$attestation"
  echo "attestation of $manifest sha256:$(sha256sum "$attestation" | cut -d' ' -f1)"
  entries+=("$(descriptor $manifest_type "$attestation" | jq -c --arg m "$manifest" \
    '. + {platform: {architecture: "unknown", os: "unknown"},
      annotations: {"vnd.docker.reference.digest": $m, "vnd.docker.reference.type": "attestation-manifest"}}')")
done

# The image index: one manifest per platform, in the order given, then the
# attestations.
index=$work/index.json
printf '%s\n' "${entries[@]}" |
  jq -cs --arg type $index_type --argjson notes "$annotations_json" \
    '{schemaVersion: 2, mediaType: $type, manifests: ., annotations: $notes}' |
  tr -d '\n' >"$index"
index_digest=$(sha256sum "$index" | cut -d' ' -f1)
cp "$index" "$layout/blobs/sha256/$index_digest"
# index.json names only the multi-platform image, since an OCI archive's
# loader given no name takes the one image there is and refuses a choice;
# podman names it after the containerd annotation, else after the ref.name
# (which would make it localhost/VERSION).
descriptor $index_type "$index" |
  jq -c --arg v "$version" --arg name "$name" \
    '. + {annotations: {"io.containerd.image.name": $name, "org.opencontainers.image.ref.name": $v}}' |
  jq -cs --arg type $index_type '{schemaVersion: 2, mediaType: $type, manifests: .}' |
  tr -d '\n' >"$layout/index.json"
printf '%s\n' "${docker_entries[@]}" |
  jq -cs 'reduce .[] as $e ([]; if any(.[]; .Config == $e.Config)
    then map(if .Config == $e.Config then .RepoTags += $e.RepoTags else . end) else . + [$e] end)' |
  tr -d '\n' >"$layout/manifest.json"

# umoci writes its blobs 0600 and the folders by the umask: the archive
# states its own modes, owner and time.
find "$layout" -exec touch -h -d "@$epoch" {} +
tar_fixed "$layout" "$out/greeting-$version.oci.tar" blobs index.json manifest.json oci-layout
echo "image index sha256:$index_digest"
echo "archive $out/greeting-$version.oci.tar ($(stat -c %s "$out/greeting-$version.oci.tar") bytes)"
