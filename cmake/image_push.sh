#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pushes the image archive to a registry with every platform and its
# attestations (`skopeo copy --all`), signed by KEY: skopeo signs the image
# index and each manifest in it, and writes the signatures where the
# registries.d configuration says for that registry (its lookaside-staging).
# KEY is a key id of the builder's keyring (GNUPGHOME) or a file holding the
# secret key, which is read into a keyring of its own that goes, with its
# agent, when the push ends.  There is no unsigned push.
# Usage: image_push.sh ARCHIVE VERSION KEY REPOSITORY [SKOPEO_COPY_OPTION...]
#   REPOSITORY: registry/name, the image then being REPOSITORY:VERSION, the
#   name every signature carries.
set -euo pipefail
archive=$1 version=$2 key=$3 repository=$4
shift 4
for tool in skopeo gpg gpg-connect-agent; do
  command -v $tool >/dev/null || { echo "image_push.sh: $tool not found" >&2; exit 1; }
done
if [ -f "$key" ]; then
  GNUPGHOME=$(mktemp -d)
  export GNUPGHOME
  agent=
  # The secret key's copy and its agent go however this ends.
  trap '[ -z "$agent" ] || kill "$agent" 2>/dev/null; rm -rf "$GNUPGHOME"' EXIT
  gpg --batch --quiet --import "$key"
  agent=$(gpg-connect-agent 'getinfo pid' /bye 2>/dev/null | sed -n 's/^D \([0-9]*\)$/\1/p')
  key=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" {print $10; exit}')
  [ -n "$key" ] || { echo "image_push.sh: no secret key in $3" >&2; exit 1; }
fi
gpg --batch --list-secret-keys "$key" >/dev/null 2>&1 || { echo "image_push.sh: no secret key $key" >&2; exit 1; }
skopeo copy --all --sign-by "$key" "$@" "oci-archive:$archive:$version" "docker://$repository:$version"
