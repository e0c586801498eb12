#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The image archive's checksum as a user checks it: both files copied into
# a folder of their own, and `sha256sum -c` run there.  A checksum file that
# names the archive by any path but its bare name would open some other
# file, or none, once the two are elsewhere.
# Usage: oci_checksum.sh FOLDER ARCHIVE_NAME
set -euo pipefail
folder=$1 name=$2
elsewhere=$(mktemp -d)
trap 'rm -rf "$elsewhere"' EXIT
cp -- "$folder/$name" "$folder/$name.sha256" "$elsewhere/"
cd "$elsewhere"
got=$(sha256sum -c -- "$name.sha256" 2>&1) || { echo "FAIL: $got"; exit 1; }
[ "$got" = "$name: OK" ] || { echo "FAIL: sha256sum -c checked '$got', not $name alone"; exit 1; }
echo "ok: $got, from another folder"
