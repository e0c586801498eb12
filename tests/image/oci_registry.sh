#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The image through a registry, as users carry it: a private registry
# (Debian's docker-registry, its own storage, a free loopback port, plain
# HTTP), the archive pushed with `skopeo copy --all --sign-by KEY`, a key of
# the test's own in a private GNUPGHOME, its signatures in a lookaside folder
# (registries.d); the registry's image index checked to be the archive's byte
# for byte, with every platform's manifest there and signed; then ENGINE
# pulls it (oci_engine.sh with the registry), runs this machine's platform
# and pulls every other one.  podman does so under a policy.json that
# requires that key for this registry, from the user's own configuration
# folder, and must refuse the image pushed unsigned, copied under another
# name (the signature names the reference), and signed by another key, each
# with its own message.  The registry and the key's agent are ended by their
# process ids, and nothing of them survives.
# Usage: oci_registry.sh ENGINE ARCHIVE VERSION PLATFORM CONTROL EXPECTED...
#   EXPECTED: the platforms the image was built for (ARCH or ARCH/VARIANT),
#   each of which the registry's index must name.
# A registry that cannot start fails: it needs no privilege, so only the
# test's own fault stops it.  The engine's skips are oci_engine.sh's.
set -uo pipefail
engine=$1 archive=$2 version=$3 platform=$4 control=$5
shift 5
expected=("$@")
for tool in docker-registry skopeo jq gpg gpg-connect-agent; do
  command -v $tool >/dev/null || { echo "skipped: no $tool (install $tool)"; exit 77; }
done
work=$(mktemp -d)
registry=
agent=
cleanup() {
  if [ -n "$agent" ]; then
    kill "$agent" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$agent" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$agent" 2>/dev/null
  fi
  if [ -n "$registry" ]; then
    kill "$registry" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$registry" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$registry" 2>/dev/null
    wait "$registry" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# A free loopback port, which the kernel picks when the registry listens.
cat >"$work/config.yml" <<EOF
version: 0.1
log:
  level: info
storage:
  filesystem:
    rootdirectory: $work/storage
http:
  addr: 127.0.0.1:0
EOF
docker-registry serve "$work/config.yml" >"$work/registry.log" 2>&1 &
registry=$!
address=
for _ in $(seq 100); do
  kill -0 "$registry" 2>/dev/null || break
  address=$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$work/registry.log" | head -1)
  [ -z "$address" ] || break
  sleep 0.1
done
if [ -z "$address" ]; then
  reason=$( (grep -m1 -iE 'panic|error|fatal|invalid' "$work/registry.log" || tail -1 "$work/registry.log"))
  echo "FAIL: the registry did not start: $reason"
  exit 1
fi

# The signing key, and another that the policy does not trust; the agent
# that gpg starts for them is this test's, in its own GNUPGHOME.
export GNUPGHOME=$work/gnupg
mkdir -m 0700 "$GNUPGHOME"
for who in greeting-test other-test; do
  gpg --batch --passphrase '' --quick-gen-key "$who <$who@example.org>" ed25519 sign never \
    >>"$work/gpg.log" 2>&1 || { echo "FAIL: gpg made no key: $(tail -1 "$work/gpg.log")"; exit 1; }
done
agent=$(gpg-connect-agent 'getinfo pid' /bye 2>/dev/null | sed -n 's/^D \([0-9]*\)$/\1/p')
other_key=$(gpg --with-colons --list-keys other-test@example.org | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --export greeting-test@example.org >"$work/greeting-test.gpg"
# What a user writes: where this registry's signatures are, and a policy
# that takes nothing from it unsigned by the key.
config=$work/home/.config/containers
mkdir -p "$config/registries.d"
printf 'docker:\n  %s:\n    lookaside: file://%s\n    lookaside-staging: file://%s\n' \
  "$address" "$work/lookaside" "$work/lookaside" >"$config/registries.d/greeting-test.yaml"
jq -n --arg registry "$address" --arg key "$work/greeting-test.gpg" '{default: [{type: "insecureAcceptAnything"}],
  transports: {docker: {($registry): [{type: "signedBy", keyType: "GPGKeys", keyPath: $key}]}}}' >"$config/policy.json"

# The push, as the image_push target makes it, with the key as a file: --all
# for every platform, signed, and no TLS, which a local registry does not
# speak.  skopeo finds the lookaside in the user's registries.d.
ref=docker://$address/greeting:$version
gpg --batch --export-secret-keys greeting-test@example.org >"$work/greeting-test.key"
if ! HOME=$work/home timeout 120 bash "$(dirname "$0")/../../cmake/image_push.sh" "$archive" "$version" \
  "$work/greeting-test.key" "$address/greeting" --dest-tls-verify=false >"$work/push.log" 2>&1; then
  echo "FAIL: skopeo copy: $(tail -3 "$work/push.log")"
  exit 1
fi

# The registry serves the archive's own image index, and every manifest it names.
mkdir "$work/archive"
tar -xf "$archive" -C "$work/archive" index.json
index_digest=$(jq -r --arg v "$version" \
  '.manifests[] | select(.annotations["org.opencontainers.image.ref.name"] == $v) | .digest' \
  "$work/archive/index.json")
served=$(timeout 60 skopeo inspect --raw --tls-verify=false "$ref" | sha256sum | cut -d' ' -f1)
[ "sha256:$served" = "$index_digest" ] || fail "the registry serves the index sha256:$served, not $index_digest"
tar -xf "$archive" -C "$work/archive" "blobs/sha256/${index_digest#sha256:}"
for manifest in $(jq -r '.manifests[].digest' "$work/archive/blobs/sha256/${index_digest#sha256:}" | sort -u); do
  timeout 60 skopeo inspect --raw --tls-verify=false "docker://$address/greeting@$manifest" >/dev/null 2>&1 ||
    fail "the registry has no manifest $manifest of the index"
done
# A signature for the index and each manifest, since an engine checks the one it takes.
for manifest in "$index_digest" $(jq -r '.manifests[].digest' "$work/archive/blobs/sha256/${index_digest#sha256:}" | sort -u); do
  [ -s "$work/lookaside/greeting@sha256=${manifest#sha256:}/signature-1" ] || fail "no signature of $manifest"
done
# Each platform built is in the index the registry serves.
for wanted in "${expected[@]}"; do
  arch=${wanted%%/*} variant=
  [ "$wanted" = "$arch" ] || variant=${wanted#*/}
  jq -e --arg a "$arch" --arg v "$variant" \
    'any(.manifests[].platform; .os == "linux" and .architecture == $a and ($v == "" or .variant == $v))' \
    "$work/archive/blobs/sha256/${index_digest#sha256:}" >/dev/null ||
    fail "the index names no linux/$wanted"
done
[ $status = 0 ] && echo "ok: the registry serves the index $index_digest and each manifest"

got=0
# podman reads the policy from the user's folder; the other engines verify nothing.
home=$HOME
[ "$engine" != podman ] || home=$work/home
HOME=$home bash "$(dirname "$0")/oci_engine.sh" "$engine" "$archive" "$version" "$platform" "$control" \
  "$address" "$index_digest" || got=$?
[ $got = 77 ] && [ $status = 0 ] && status=77
[ $got = 0 ] || [ $got = 77 ] || status=1

# What podman refuses under that policy, each with its own reason; the
# signed image is pulled first, so that a refusal is the policy's and not the
# set-up's.  A pull alone needs no runtime: a private store is enough.
if [ "$engine" = podman ] && [ $got = 0 ]; then
  podman=(podman --root "$work/podman/root" --runroot "$work/podman/runroot" --storage-driver vfs
    --cgroup-manager cgroupfs --events-backend none --tmpdir "$work/podman/libpod")
  push() {  # push NAME SKOPEO_OPTION...: the archive under another name
    local name=$1
    shift
    timeout 120 skopeo copy --all --registries.d "$config/registries.d" --dest-tls-verify=false "$@" \
      "oci-archive:$archive:$version" "docker://$address/$name:$version" >"$work/push.log" 2>&1 ||
      fail "skopeo copy to $name: $(tail -1 "$work/push.log")"
  }
  push unsigned/greeting
  push other-key/greeting --sign-by "$other_key"
  # Copied with its signatures, which name greeting:VERSION.
  timeout 120 skopeo copy --all --registries.d "$config/registries.d" --src-tls-verify=false \
    --dest-tls-verify=false "$ref" "docker://$address/renamed/greeting:$version" >"$work/push.log" 2>&1 ||
    fail "skopeo copy to renamed/greeting: $(tail -1 "$work/push.log")"
  [ -s "$work/lookaside/renamed/greeting@${index_digest/:/=}/signature-1" ] ||
    fail "the copy under another name carries no signature"
  while IFS='|' read -r name refusal; do
    got=0
    HOME=$work/home timeout 120 "${podman[@]}" pull --tls-verify=false "$address/$name:$version" \
      >"$work/pull.log" 2>&1 || got=$?
    if [ -z "$refusal" ]; then
      [ $got = 0 ] && echo "ok: podman takes $name, signed by the key" ||
        fail "podman refuses $name, signed by the key: $(tail -1 "$work/pull.log")"
    elif [ $got = 0 ]; then
      fail "podman took $name, which the policy refuses"
    elif grep -qF "$refusal" "$work/pull.log"; then
      echo "ok: podman refuses $name: $refusal"
    else
      fail "podman refuses $name, but not for '$refusal': $(tail -1 "$work/pull.log")"
    fi
  done <<REFUSALS
greeting|
unsigned/greeting|Source image rejected: A signature was required, but no signature exists
renamed/greeting|Source image rejected: Signature for identity $address/greeting:$version is not accepted
other-key/greeting|Source image rejected: Invalid GPG signature
REFUSALS
  left=$(timeout 60 "${podman[@]}" images -q 2>&1 | sort -u)
  [ "$(wc -w <<<"$left")" -le 1 ] || fail "podman holds more than the signed image: $left"
  timeout 60 "${podman[@]}" rmi -a -f >/dev/null 2>&1
fi

pid=$registry agent_pid=$agent
cleanup
registry= agent=
trap - EXIT
! kill -0 "$pid" 2>/dev/null || { echo "FAIL: the registry, process $pid, survived"; status=1; }
[ -z "$agent_pid" ] || ! kill -0 "$agent_pid" 2>/dev/null || { echo "FAIL: gpg's agent, process $agent_pid, survived"; status=1; }
[ ! -e "$work" ] || { echo "FAIL: $work survived"; status=1; }
exit $status
