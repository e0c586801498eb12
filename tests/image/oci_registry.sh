#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The image through a registry, as users carry it: a private registry
# (Debian's docker-registry, its own storage, a free loopback port, plain
# HTTP), the archive pushed with `skopeo copy --all`, the registry's image
# index checked to be the archive's byte for byte, with every platform's
# manifest there; then ENGINE pulls it (oci_engine.sh with the registry),
# runs this machine's platform and pulls every other one.  The registry is
# ended by its process id, and nothing of it survives.
# Usage: oci_registry.sh ENGINE ARCHIVE VERSION PLATFORM CONTROL EXPECTED...
#   EXPECTED: the platforms the image was built for (ARCH or ARCH/VARIANT),
#   each of which the registry's index must name.
# A registry that cannot start fails: it needs no privilege, so only the
# test's own fault stops it.  The engine's skips are oci_engine.sh's.
set -uo pipefail
engine=$1 archive=$2 version=$3 platform=$4 control=$5
shift 5
expected=("$@")
for tool in docker-registry skopeo jq; do
  command -v $tool >/dev/null || { echo "skipped: no $tool (install $tool)"; exit 77; }
done
work=$(mktemp -d)
registry=
cleanup() {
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

# The push, as the README gives it: --all for every platform, and no TLS,
# which a local registry does not speak.
ref=docker://$address/greeting:$version
if ! timeout 120 skopeo copy --all --dest-tls-verify=false "oci-archive:$archive:$version" "$ref" \
  >"$work/push.log" 2>&1; then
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
bash "$(dirname "$0")/oci_engine.sh" "$engine" "$archive" "$version" "$platform" "$control" \
  "$address" "$index_digest" || got=$?
[ $got = 77 ] && [ $status = 0 ] && status=77
[ $got = 0 ] || [ $got = 77 ] || status=1

pid=$registry
cleanup
registry=
trap - EXIT
! kill -0 "$pid" 2>/dev/null || { echo "FAIL: the registry, process $pid, survived"; status=1; }
[ ! -e "$work" ] || { echo "FAIL: $work survived"; status=1; }
exit $status
