#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the image's attestations through the archive, as a user reads them:
# each platform manifest of the image index has exactly one attestation
# manifest (platform unknown/unknown, annotated as an attestation-manifest
# whose vnd.docker.reference.digest is that manifest), and every attestation
# names a platform manifest that is in the index.  Its layers are an SPDX 2.3
# SBOM and a SLSA provenance, in-toto statements whose subject is the
# program that platform's layer holds, by its SHA-256; the SBOM names that
# program by every checksum it gives, the licence of LICENSE, the compilers
# of the platform's own build tree with their versions
# (tests/support/sbom.sh), and the absence of third-party code; the
# provenance names a build type, its commands and, where it has one, the
# source.  Neither holds a time but the fixed one, nor the builder's
# folders.  This machine's statements are the very files its build left
# beside the packages.
# Usage: oci_attestation_check.sh ARCHIVE VERSION EPOCH STATEMENTS SOURCE_DIR BUILD_DIR PLATFORM=ELF_MACHINE=TREE...
#   STATEMENTS: the prefix of this build's .spdx.json and .provenance.json;
#   SOURCE_DIR, BUILD_DIR: folders no statement may name; TREE: the build
#   tree of each platform's program.
set -euo pipefail
archive=$1 version=$2 epoch=$3 statements=$4 source=$5 build=$6
shift 6
folders=("$source" "$build")
source "$(dirname "$0")/../support/sbom.sh"
declare -A trees=()
for entry in "$@"; do
  trees[${entry%%=*}]=${entry##*=}
done
fixed=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
context=
fail() { echo "FAIL: ${context:+$context: }$*"; status=1 failed=1; }
blob_path() { echo "$work/oci/blobs/sha256/${1#sha256:}"; }
mkdir "$work/oci"
tar -xf "$archive" -C "$work/oci"
index=$(blob_path "$(jq -r --arg v "$version" \
  '.manifests[] | select(.annotations["org.opencontainers.image.ref.name"] == $v) | .digest' "$work/oci/index.json")")
kind='.annotations["vnd.docker.reference.type"]'
platform_manifests=$(jq -r "[.manifests[] | select($kind != \"attestation-manifest\") | .digest] | unique | .[]" "$index")
[ -n "$platform_manifests" ] || fail "the index names no platform manifest"

# Every attestation refers to a manifest of this index, as what it describes.
while read -r attestation reference platform; do
  grep -qxF "$reference" <<<"$platform_manifests" ||
    fail "attestation $attestation names $reference, which is no platform manifest of the index"
  [ "$platform" = unknown/unknown ] || fail "attestation $attestation has platform $platform, not unknown/unknown"
done < <(jq -r ".manifests[] | select($kind == \"attestation-manifest\") |
  \"\\(.digest) \\(.annotations[\"vnd.docker.reference.digest\"]) \\(.platform.os)/\\(.platform.architecture)\"" "$index")

own_sbom=$(sha256sum "$statements.spdx.json" | cut -d' ' -f1)
own_seen=
for manifest in $platform_manifests; do
  attestations=$(jq -r --arg m "$manifest" ".manifests[] | select($kind == \"attestation-manifest\"
    and .annotations[\"vnd.docker.reference.digest\"] == \$m) | .digest" "$index")
  [ "$(wc -w <<<"$attestations")" = 1 ] || { fail "$manifest has not one attestation but '$attestations'"; continue; }
  failed=0
  attestation=$(blob_path "$attestations")
  layer=$(jq -r '.layers[0].digest' "$(blob_path "$manifest")")
  tar -xzf "$(blob_path "$layer")" -C "$work" usr/bin/greeting
  program=$(sha256sum "$work/usr/bin/greeting" | cut -d' ' -f1)
  mv "$work/usr/bin/greeting" "$work/program"
  rm -rf "$work/usr"
  platform=$(jq -r --arg m "$manifest" '[.manifests[] | select(.digest == $m) | .platform
    | .architecture + (if .variant then "/" + .variant else "" end)][0]' "$index")
  config=$(blob_path "$(jq -r .config.digest "$attestation")")
  jq -e --slurpfile a "$attestation" '.os == "unknown" and .architecture == "unknown"
    and .rootfs.diff_ids == [$a[0].layers[].digest]' "$config" >/dev/null ||
    fail "$manifest: the attestation's config is $(cat "$config")"
  sbom=$(jq -r '.layers[] | select(.mediaType == "application/vnd.in-toto+json"
    and .annotations["in-toto.io/predicate-type"] == "https://spdx.dev/Document") | .digest' "$attestation")
  provenance=$(jq -r '.layers[] | select(.mediaType == "application/vnd.in-toto+json"
    and .annotations["in-toto.io/predicate-type"] == "https://slsa.dev/provenance/v0.2") | .digest' "$attestation")
  [ "$(wc -w <<<"$sbom $provenance")" = 2 ] || { fail "$manifest: not one SBOM and one provenance: $(cat "$attestation")"; continue; }
  sbom=$(blob_path "$sbom") provenance=$(blob_path "$provenance")
  [ "$(sha256sum "$sbom" | cut -d' ' -f1)" != "$own_sbom" ] || own_seen=$attestations
  for statement in "$sbom" "$provenance"; do
    jq -e --arg p "$program" '._type == "https://in-toto.io/Statement/v0.1"
      and .subject == [{name: "usr/bin/greeting", digest: {sha256: $p}}]' "$statement" >/dev/null ||
      fail "$manifest: the $(jq -r .predicateType "$statement") statement's subject is $(jq -c .subject "$statement"), not the program sha256:$program"
    for folder in "${folders[@]}"; do
      ! grep -qF "$folder" "$statement" || fail "$manifest: $(jq -r .predicateType "$statement") names the builder's folder $folder"
    done
  done
  context="$manifest ($platform)"
  sbom_checksums "$sbom" "$work/program"
  if [ -n "${trees[$platform]:-}" ]; then
    sbom_claims "$sbom" "$source/LICENSE" "${trees[$platform]}"
  else
    fail "no build tree of its program was given"
  fi
  context=
  jq -e --arg v "$version" --arg c "$fixed" '.predicate | .spdxVersion == "SPDX-2.3" and .creationInfo.created == $c
    and any(.packages[]; .name == "greeting" and .versionInfo == $v and (.comment | test("no third-party code")))' \
    "$sbom" >/dev/null || fail "$manifest: the SBOM lacks its version, time or the word on third-party code"
  jq -e '.predicate | (.buildType | length > 0) and (.buildConfig.commands | length > 0)
    and (.metadata.completeness.materials == false or (.materials | length == 1 and (.[0].digest | length == 1)))' \
    "$provenance" >/dev/null || fail "$manifest: the provenance lacks its build type, commands or source"
  [ $failed = 1 ] || echo "ok: $manifest's attestation $attestations, for the program sha256:$program"
done
# This machine's statements are those beside its packages.
if [ -n "$own_seen" ]; then
  cmp -s "$(blob_path "$(jq -r '.layers[] | select(.annotations["in-toto.io/predicate-type"] | startswith("https://slsa.dev/")) | .digest' \
    "$(blob_path "$own_seen")")")" "$statements.provenance.json" ||
    fail "the image's provenance of this machine's program is not $statements.provenance.json"
else
  fail "no attestation holds $statements.spdx.json"
fi
exit $status
