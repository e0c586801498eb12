#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the image's attestations through the archive, as a user reads them:
# each platform manifest of the image index has exactly one attestation
# manifest (platform unknown/unknown, annotated as an attestation-manifest
# whose vnd.docker.reference.digest is that manifest), and every attestation
# names a platform manifest that is in the index.  Its layers are an SPDX 2.3
# SBOM and a SLSA provenance, in-toto statements whose subject is the
# program that platform's layer holds, by its SHA-256; the SBOM names that
# program with the same SHA-256, the package's MIT licence, the compilers
# with their versions, and the absence of third-party code; the provenance
# names a build type, its commands and, where it has one, the source.
# Neither holds a time but the fixed one, nor the builder's folders.  This
# machine's statements are the very files its build left beside the packages.
# Usage: oci_attestation_check.sh ARCHIVE VERSION EPOCH STATEMENTS FOLDER...
#   STATEMENTS: the prefix of this build's .spdx.json and .provenance.json;
#   FOLDER: the source and build folders, which no statement may name.
set -euo pipefail
archive=$1 version=$2 epoch=$3 statements=$4
shift 4
folders=("$@")
fixed=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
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
  attestation=$(blob_path "$attestations")
  layer=$(jq -r '.layers[0].digest' "$(blob_path "$manifest")")
  tar -xzf "$(blob_path "$layer")" -C "$work" usr/bin/greeting
  program=$(sha256sum "$work/usr/bin/greeting" | cut -d' ' -f1)
  rm -rf "$work/usr"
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
  jq -e --arg p "$program" '.predicate | .files | length == 1 and .[0].fileName == "./usr/bin/greeting"
    and any(.[0].checksums[]; .algorithm == "SHA256" and .checksumValue == $p)' "$sbom" >/dev/null ||
    fail "$manifest: the SBOM's file is $(jq -c .predicate.files "$sbom"), not the program sha256:$program"
  jq -e --arg v "$version" --arg c "$fixed" '.predicate | .spdxVersion == "SPDX-2.3" and .creationInfo.created == $c
    and any(.packages[]; .name == "greeting" and .versionInfo == $v and .licenseDeclared == "MIT"
      and (.comment | test("no third-party code")))
    and ([.relationships[] | select(.relationshipType == "BUILD_TOOL_OF" and .relatedSpdxElement == "SPDXRef-File-greeting")
      | .spdxElementId] as $tools | [.packages[] | select(.SPDXID as $id | $tools | index($id)) | .versionInfo
      | select(test("^[0-9]+\\."))] | length >= 1)' "$sbom" >/dev/null ||
    fail "$manifest: the SBOM lacks its version, time, licence, compilers or the word on third-party code"
  jq -e '.predicate | (.buildType | length > 0) and (.buildConfig.commands | length > 0)
    and (.metadata.completeness.materials == false or (.materials | length == 1 and (.[0].digest | length == 1)))' \
    "$provenance" >/dev/null || fail "$manifest: the provenance lacks its build type, commands or source"
  echo "ok: $manifest's attestation $attestations, for the program sha256:$program"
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
