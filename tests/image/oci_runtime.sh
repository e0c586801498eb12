#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the container image for real under OCI runtimes, as root: umoci
# unpacks this machine's image, found through the image index, into a
# bundle, and crun and runc run it.  In every case standard error
# receives exactly the 13 bytes, standard output nothing, and the status is
# 0: plain (as the image's user, 65534:65534), with a read-only root file
# system, as user 0:0, and (crun, which passes the descriptors through; runc
# would put its own pipes between) with standard error a pipe whose reader
# has gone, in the host's PID namespace: as a container's process 1 the
# kernel would spare the program an unignored SIGPIPE, and the run could
# not fail.  Before the image, CONTROL, a static program that only exits 0,
# runs under each runtime with the same config: a runtime that cannot run
# it cannot run containers here, and its runs are skipped with its own
# message; one that runs it must run the image.
# Everything it starts it stops, and it leaves no container, bundle or state
# behind.
# Usage: oci_runtime.sh LAYOUT VERSION ARCH CONTROL
# Exits 77 (skipped) where it cannot run: not root, no runtime, or no
# runtime can run a container here.
set -euo pipefail
layout=$1 version=$2 arch=$3 control=$4
if [ "$(id -u)" != 0 ]; then echo "skipped: OCI runtimes need root here"; exit 77; fi
for tool in umoci jq crun runc unshare; do
  command -v $tool >/dev/null || { echo "skipped: no $tool (install $tool)"; exit 77; }
done
work=$(mktemp -d)
state=$work/state
ids=()
cleanup() {
  for id in "${ids[@]}"; do
    crun --root "$state/crun" delete -f "$id" >/dev/null 2>&1 || true
    runc --root "$state/runc" delete -f "$id" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$state/crun" "$state/runc"
status=0
fail() { echo "FAIL: $*"; status=1; }

# umoci unpacks a single image only, not an index: a copy of the layout's
# index.json names this machine's manifest from the image index.
mkdir "$work/one"
cp "$layout/oci-layout" "$work/one/"
ln -s "$(realpath "$layout/blobs")" "$work/one/blobs"
image_index=$(jq -r --arg v "$version" \
  '.manifests[] | select(.annotations["org.opencontainers.image.ref.name"] == $v) | .digest' "$layout/index.json")
jq -c --arg a "$arch" '{schemaVersion: 2, manifests: [.manifests[] | select(.platform.architecture == $a)
  | . + {annotations: {"org.opencontainers.image.ref.name": $a}}]}' \
  "$layout/blobs/sha256/${image_index#sha256:}" >"$work/one/index.json"
umoci unpack --image "$work/one:$arch" "$work/bundle" >/dev/null
# The layer gives every entry's mode but the root's, which umoci makes under
# the umask: 0700 under CI's 077 would keep the image's user out of /.
chmod 0755 "$work/bundle/rootfs"
# umoci's config asks for a terminal, which runc would then fail to open.
jq '.process.terminal = false' "$work/bundle/config.json" >"$work/plain.json"
jq '.root.readonly = true' "$work/plain.json" >"$work/readonly.json"
# The image's own user is 65534:65534; root is tried too.
jq -e '.process.user.uid == 65534 and .process.user.gid == 65534' "$work/plain.json" >/dev/null ||
  fail "the bundle runs as $(jq -c .process.user "$work/plain.json"), not the image's 65534:65534"
jq '.process.user = {uid: 0, gid: 0}' "$work/plain.json" >"$work/root.json"
# In its own PID namespace the program is process 1, which the kernel spares
# signals it has no handler for: SIGPIPE could not end it even unignored.  So
# the broken pipe is also tried in the host's PID namespace, where it could.
jq '.linux.namespaces |= map(select(.type != "pid"))' "$work/plain.json" >"$work/host-pids.json"
# The control: the same config, over a root holding the control alone.
# Readable and runnable by the image's user whatever the umask the test runs
# under, as the image's own root is.
install -d -m 0755 "$work/control"
install -m 0755 "$control" "$work/control/control"
jq --arg root "$work/control" '.root.path = $root | .process.args = ["/control"]' "$work/plain.json" \
  >"$work/control.json"
printf 'Hello World!\n' >"$work/expected"

# run RUNTIME CONFIG NAME [broken]: runs the bundle once and checks it.
run() {
  local runtime=$1 config=$2 name=$3 broken=${4:-}
  local id="greeting-test-$$-$name"
  ids+=("$id")
  cp "$work/$config.json" "$work/bundle/config.json"
  local command=("$runtime" --root "$state/$runtime" run -b "$work/bundle" "$id")
  if [ "$runtime" = crun ]; then
    # crun 1.8 refuses this host's hybrid cgroup layout; in a private mount
    # namespace with the cgroup v2 mount hidden it sees cgroup v1 alone.
    command=(unshare -m sh -c 'umount /sys/fs/cgroup/unified 2>/dev/null; exec "$@"' sh "${command[@]}")
  fi
  local got=0
  rm -f "$work/err" "$work/out"
  if [ -n "$broken" ]; then
    # A pipe whose reader has exited before the container starts.
    local pipe
    exec {pipe}> >(:)
    wait $! || true
    timeout 60 "${command[@]}" </dev/null >"$work/out" 2>&"$pipe" || got=$?
    exec {pipe}>&-
    : >"$work/err"
  else
    timeout 60 "${command[@]}" </dev/null >"$work/out" 2>"$work/err" || got=$?
  fi
  if [ "$got" -ne 0 ]; then
    fail "$name: status $got$( [ "$got" -gt 128 ] && echo " (signal $((got - 128)))")"
  fi
  if [ -z "$broken" ] && ! cmp -s "$work/err" "$work/expected"; then
    fail "$name: standard error held $(od -An -c "$work/err" | tr -s ' ')"
  fi
  [ ! -s "$work/out" ] || fail "$name: standard output held $(od -An -c "$work/out" | tr -s ' ')"
  [ "$got" -ne 0 ] || [ -n "$broken" ] || echo "ok: $name"
  [ "$got" -ne 0 ] || [ -z "$broken" ] || echo "ok: $name (exit 0, not ended by SIGPIPE)"
}

# control RUNTIME: runs the control; prints the runtime's message if it fails.
control() {
  local id="greeting-test-$$-$1-control"
  cp "$work/control.json" "$work/bundle/config.json"
  if ! timeout 60 "${runtime_command[@]}" "$1" --root "$state/$1" run -b "$work/bundle" "$id" \
    </dev/null >"$work/control.log" 2>&1; then
    tail -1 "$work/control.log"
    "$1" --root "$state/$1" delete -f "$id" >/dev/null 2>&1 || true
    return 1
  fi
}

skipped=()
for runtime in crun runc; do
  runtime_command=()
  # As for the image's runs below.
  [ $runtime != crun ] ||
    runtime_command=(unshare -m sh -c 'umount /sys/fs/cgroup/unified 2>/dev/null; exec "$@"' sh)
  if ! reason=$(control $runtime); then
    # A control that cannot run even alone in a plain chroot of its root, as
    # the image's user, is broken itself and judges nothing.
    if ! alone=$(chroot --userspec=65534:65534 "$work/control" /control 2>&1 </dev/null); then
      echo "FAIL: the control cannot run alone in its own root either, so it shows nothing: ${alone:-a failing status}"
      exit 1
    fi
    skipped+=("$runtime cannot run a static program that only exits 0: $reason")
    continue
  fi
  echo "ok: $runtime runs the control, so the image is judged"
  run $runtime plain "$runtime-plain"
  run $runtime readonly "$runtime-read-only-root"
  run $runtime root "$runtime-user-0"
  [ $runtime != crun ] || run crun host-pids crun-stderr-reader-gone-pid-host broken
done

for runtime in crun runc; do
  if ! left=$("$runtime" --root "$state/$runtime" list -q 2>&1); then
    fail "$runtime list failed, so nothing shows what is left: $left"
  elif [ -n "$left" ]; then
    fail "$runtime left a container behind: $left"
  fi
done
if [ $status = 0 ] && [ ${#skipped[@]} -gt 0 ]; then
  reasons=$(printf '%s; ' "${skipped[@]}")
  echo "skipped: ${reasons%; }"
  exit 77
fi
exit $status
