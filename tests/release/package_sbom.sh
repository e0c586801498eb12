#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks every package of the build against the SBOM and provenance beside
# it, as a user would: the program each package installs as bin/greeting
# has the SHA-256 that both statements give as their subject, and every
# checksum the SBOM gives; and the SBOM's licence is LICENSE's and its build
# tools the build's compilers (tests/support/sbom.sh).
# Usage: package_sbom.sh CPACK BUILD_DIR STATEMENTS LICENSE DEB_ARCH RPM_ARCH
#   STATEMENTS: the prefix of the build's .spdx.json and .provenance.json;
#   DEB_ARCH, RPM_ARCH: the machine's names in Debian and in rpm, or "-"
#   where it has no .deb or no .rpm.
set -euo pipefail
cpack=$1 build=$2 statements=$3 license=$4 deb_arch=$5 rpm_arch=$6
source "$(dirname "$0")/../support/sbom.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
context=
fail() { echo "FAIL: ${context:+$context: }$*"; status=1 failed=1; }
(cd "$build" && timeout 300 "$cpack" -B "$work/packages") >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
sbom=$(jq -r '.predicate.files[] | select(.fileName == "./usr/bin/greeting") | .checksums[]
  | select(.algorithm == "SHA256") | .checksumValue' "$statements.spdx.json")
[ -n "$sbom" ] || { echo "FAIL: the SBOM names no ./usr/bin/greeting with a SHA-256"; exit 1; }
for kind in spdx provenance; do
  subject=$(jq -r '.subject[] | select(.name == "usr/bin/greeting") | .digest.sha256' "$statements.$kind.json")
  [ "$subject" = "$sbom" ] || fail "the $kind statement's subject is '$subject', not the SBOM's file $sbom"
done
sbom_claims "$statements.spdx.json" "$license" "$build"
packages=("$work"/packages/*.tar.gz)
[ "$deb_arch" = - ] || ! command -v dpkg-deb >/dev/null || packages+=("$work"/packages/*.deb)
[ "$rpm_arch" = - ] || ! command -v rpm2cpio >/dev/null || ! command -v cpio >/dev/null ||
  packages+=("$work"/packages/*.rpm)
for package in "${packages[@]}"; do
  [ -f "$package" ] || { fail "no package $package"; continue; }
  root=$work/root
  rm -rf "$root" && mkdir "$root"
  case $package in
    *.deb) dpkg-deb -x "$package" "$root" ;;
    *.rpm) (cd "$root" && rpm2cpio "$package" | cpio -idm --quiet) ;;
    *) tar -xzf "$package" -C "$root" ;;
  esac
  program=$(find "$root" -path '*/bin/greeting' -type f)
  [ "$(wc -l <<<"$program")" = 1 ] && [ -n "$program" ] || { fail "${package##*/} holds not one bin/greeting"; continue; }
  failed=0 context=${package##*/}
  sbom_checksums "$statements.spdx.json" "$program"
  context=
  [ $failed = 1 ] || echo "ok: ${package##*/} holds the program its SBOM names, sha256:$(sha256sum "$program" | cut -d' ' -f1)"
done
exit $status
