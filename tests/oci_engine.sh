#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Loads the image archive into a container engine exactly as a user would
# (`docker load -i ARCHIVE`, `podman load -i ARCHIVE`, no other flags) and
# runs it: plain (as the image's own user, 65534:65534), hardened
# (--read-only --user 65534:65534 --cap-drop ALL --network none), as
# --user 0:0, and with standard error a pipe whose reader has gone.  Each run
# gives exactly the 13 bytes on standard error, nothing on standard output,
# and status 0.  Each platform told from another by its variant alone
# (arm/v5, arm/v6, arm/v7) must be its own manifest's image: docker's tag for
# it, and podman's pull naming it.  The engine is private to the test:
# docker is a daemon of its own (its own data and exec roots, socket, pid
# file, vfs storage, no network set-up), podman a private vfs store;
# afterwards no image, container, daemon, mount, cgroup or folder of the
# test is left.
# Usage: oci_engine.sh docker|podman ARCHIVE VERSION PLATFORM
#   PLATFORM is the OCI architecture the loaded image must have (this
#   machine's).  Exits 77 (skipped), with the reason, where the engine is
#   missing or cannot start, or the user is not root.
set -uo pipefail
engine=$1 archive=$2 version=$3 platform=$4
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "the $engine runs need root"
case $engine in
  # Debian's client and daemon, whatever else is first on the PATH.
  docker) for tool in /usr/bin/docker /usr/sbin/dockerd; do
      [ -x $tool ] || skip "no $tool (install docker.io)"
    done ;;
  podman) for tool in podman runc; do
      command -v $tool >/dev/null || skip "no $tool (install $tool)"
    done ;;
  *) echo "unknown engine $engine" >&2; exit 2 ;;
esac

work=$(mktemp -d)
# Our own cgroup parent, so that what the engine creates there can be removed.
cgroup=greeting-test-$$
daemon=
children=
status=0
fail() { echo "FAIL: $*"; status=1; }

# The engine's command, pointed at the private state.
if [ "$engine" = docker ]; then
  cli=(/usr/bin/docker -H "unix://$work/docker.sock")
else
  # Its state, temporary files, networks and runc's state in the work folder
  # too, and no network by default, like the docker daemon without a bridge:
  # a bridge would leave netavark's firewall chains on the host.
  mkdir -p "$work/tmp"
  printf '[containers]\nnetns = "none"\n[engine]\nimage_copy_tmp_dir = "%s"\n' "$work/tmp" \
    >"$work/containers.conf"
  export CONTAINERS_CONF=$work/containers.conf TMPDIR=$work/tmp
  cli=(podman --root "$work/root" --runroot "$work/runroot" --storage-driver vfs
    --cgroup-manager cgroupfs --events-backend file --tmpdir "$work/libpod"
    --network-config-dir "$work/networks" --runtime-flag "root=$work/runc")
fi

# What the engine makes outside its private folders whatever its options
# (docker's identity key, its plugin folder and containerd's shim sockets;
# podman's network run folder, runc's default root and the lock of its
# short-name cache): what was not there before the test goes again after
# it.  The image copies' cache in /var/lib/containers/cache stays, shared by
# every tool that copies images.
if [ "$engine" = docker ]; then
  machine_wide=(/etc/docker/key.json /etc/docker /run/docker/plugins /run/docker /run/containerd/s
    /run/containerd)
else
  machine_wide=(/run/containers/networks /run/containers /run/runc
    /var/cache/containers/short-name-aliases.conf.lock /var/cache/containers)
fi
absent=()
for path in "${machine_wide[@]}"; do [ -e "$path" ] || absent+=("$path"); done

cleanup() {
  if [ -n "$daemon" ] || [ "$engine" = podman ]; then
    timeout 60 "${cli[@]}" rm -f -a >/dev/null 2>&1 ||
      timeout 60 "${cli[@]}" container prune -f >/dev/null 2>&1
    timeout 60 "${cli[@]}" rmi -f -a >/dev/null 2>&1 ||
      timeout 60 "${cli[@]}" image prune -a -f >/dev/null 2>&1
  fi
  if [ -n "$daemon" ]; then
    # Only the daemon this test started, by its process id; it stops the
    # containerd it started itself.
    children=$(cat "/proc/$daemon/task/"*/children 2>/dev/null)
    kill "$daemon" 2>/dev/null
    for _ in $(seq 300); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
    for child in $children; do kill -KILL "$child" 2>/dev/null; done
    daemon=
  fi
  # Mounts under the work folder (docker's data root, podman's shm), deepest first.
  awk -v w="$work" 'index($5, w) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
    while read -r mount; do umount -l "$mount"; done
  for controller in /sys/fs/cgroup/*/; do
    [ -d "$controller$cgroup" ] && find "$controller$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null
  done
  rm -rf "$work"
  for path in "${absent[@]}"; do
    if [ -d "$path" ]; then rmdir "$path" 2>/dev/null; else rm -f "$path"; fi
  done
}
trap cleanup EXIT

if [ "$engine" = docker ]; then
  /usr/sbin/dockerd --data-root "$work/data" --exec-root "$work/exec" -H "unix://$work/docker.sock" \
    --pidfile "$work/docker.pid" --storage-driver vfs --bridge=none --iptables=false \
    --cgroup-parent "/$cgroup" >"$work/dockerd.log" 2>&1 &
  daemon=$!
  for _ in $(seq 300); do
    kill -0 "$daemon" 2>/dev/null || break
    timeout 10 "${cli[@]}" version >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! timeout 10 "${cli[@]}" version >/dev/null 2>&1; then
    reason=$( (grep -iE 'error|fail|unknown|denied|not supported' "$work/dockerd.log" || cat "$work/dockerd.log") | tail -1)
    cleanup
    trap - EXIT
    skip "dockerd cannot start here: ${reason:-no answer within 30 s}"
  fi
  [ "$(cat "$work/docker.pid")" = "$daemon" ] || fail "the pid file names $(cat "$work/docker.pid"), not $daemon"
elif ! timeout 60 "${cli[@]}" images -q >"$work/info.log" 2>&1; then
  reason=$(tail -1 "$work/info.log")
  cleanup
  trap - EXIT
  skip "podman cannot start here: $reason"
fi

# The load, as the README gives it.
if ! timeout 120 "${cli[@]}" load -i "$archive" >"$work/load.log" 2>&1; then
  fail "$engine load: $(cat "$work/load.log")"
  exit 1
fi
# podman puts its local images under localhost/; the runs use the short
# name, as the README does.
name=greeting:$version
loaded=$name
[ "$engine" = docker ] || loaded=localhost/$name
# Without the name a run would try a registry instead.
grep -qx "Loaded image: $loaded" "$work/load.log" ||
  { fail "$engine load named no $loaded: $(cat "$work/load.log")"; exit 1; }
# podman reads the archive as OCI, taking this machine's image from the
# index; had it fallen back to docker's manifest.json it would load them all.
[ "$engine" = docker ] || [ "$(grep -c '^Loaded image: ' "$work/load.log")" = 1 ] ||
  fail "podman did not load one image from the index: $(grep '^Loaded image: ' "$work/load.log" | tr '\n' ' ')"
got=$(timeout 60 "${cli[@]}" image inspect --format '{{.Os}}/{{.Architecture}}' "$name" 2>&1)
[ "$got" = "linux/$platform" ] || fail "$name is '$got', not linux/$platform"
got=$(timeout 60 "${cli[@]}" image inspect --format '{{.Config.User}}' "$name" 2>&1)
[ "$got" = 65534:65534 ] || fail "$name runs as '$got', not 65534:65534"

run_options=()
if [ "$engine" = podman ]; then
  # This sandbox lacks CAP_SYS_RESOURCE, which crun would need to raise the limits.
  run_options=(--runtime runc --ulimit nofile=1024:1024 --ulimit nproc=1024:1024)
fi
run_options+=(--cgroup-parent "/$cgroup")
# conmon would otherwise get a cgroup of its own under /libpod_parent.
[ "$engine" = docker ] || run_options+=(--cgroups no-conmon)
printf 'Hello World!\n' >"$work/expected"

# check NAME STATUS: the run's status, standard output and standard error.
check() {
  local name=$1 got=$2 err=${3:-$work/err}
  [ "$got" -eq 0 ] || fail "$name: status $got$( [ "$got" -gt 128 ] && echo " (signal $((got - 128)))")"
  cmp -s "$err" "$work/expected" || fail "$name: standard error held $(od -An -c "$err" | tr -s ' ')"
  [ ! -s "$work/out" ] || fail "$name: standard output held $(od -An -c "$work/out" | tr -s ' ')"
  [ "$got" -ne 0 ] || ! cmp -s "$err" "$work/expected" || [ -s "$work/out" ] || echo "ok: $engine $name"
}

runs=(
  "plain|"
  "hardened|--read-only --user 65534:65534 --cap-drop ALL --network none"
  "as-root|--user 0:0"
)
for entry in "${runs[@]}"; do
  label=${entry%%|*}
  read -ra options <<<"${entry#*|}"
  got=0
  timeout 120 "${cli[@]}" run --rm "${run_options[@]}" "${options[@]}" "$name" </dev/null \
    >"$work/out" 2>"$work/err" || got=$?
  check "$label" "$got"
done

# A pipe whose reader has exited before the run starts.
broken_pipe() { exec {pipe}> >(:); wait $! || true; }
if [ "$engine" = podman ]; then
  # Podman's passthrough hands the container the caller's own descriptors,
  # so the program itself meets the broken pipe.  As the container's process
  # 1 the kernel spares it unhandled signals anyway; in the host's PID
  # namespace an unignored SIGPIPE would end it, and podman passes that on.
  for pids in container host; do
    pid_option=()
    [ $pids = container ] || pid_option=(--pid host)
    broken_pipe
    got=0
    timeout 120 "${cli[@]}" run --rm "${run_options[@]}" --log-driver passthrough "${pid_option[@]}" \
      "$name" </dev/null >"$work/out" 2>&"$pipe" || got=$?
    exec {pipe}>&-
    check "reader-gone-pid-$pids" "$got" "$work/expected"
  done
else
  # docker always puts its own pipe between the program and the caller, and
  # its client, a Go program, is itself ended by the broken pipe; so the
  # container's own status and the bytes its program wrote are read back.
  broken_pipe
  timeout 120 "${cli[@]}" run --name greeting-reader-gone "${run_options[@]}" "$name" </dev/null \
    >"$work/out" 2>&"$pipe"
  exec {pipe}>&-
  got=$(timeout 60 "${cli[@]}" wait greeting-reader-gone 2>&1)
  [[ $got =~ ^[0-9]+$ ]] || got=255
  timeout 60 "${cli[@]}" logs greeting-reader-gone >"$work/out" 2>"$work/err" || got=255
  check reader-gone "$got"
  timeout 60 "${cli[@]}" rm greeting-reader-gone >/dev/null || fail "could not remove greeting-reader-gone"
fi

# Each platform that differs from another in its variant alone (arm/v5,
# arm/v6, arm/v7) is the image of that manifest's config: in docker under
# its own tag, in podman as a pull naming the platform picks it.  Nothing
# here runs them: that needs the host to run those machines' programs.
# Last, since podman's pull moves the image's name to what it pulls.
mkdir "$work/archive"
tar -xf "$archive" -C "$work/archive" index.json blobs
image_index=$(jq -r '.manifests[0].digest | ltrimstr("sha256:")' "$work/archive/index.json")
jq -r '.manifests[] | select(.platform.variant) |
    "\(.platform.architecture)/\(.platform.variant) \(.digest | ltrimstr("sha256:"))"' \
  "$work/archive/blobs/sha256/$image_index" >"$work/variants"
while read -r variant_platform manifest; do
  want=$(jq -r .config.digest "$work/archive/blobs/sha256/$manifest")
  if [ "$engine" = docker ]; then
    ref=$name-${variant_platform//\//-}
  else
    timeout 120 "${cli[@]}" pull -q --platform "linux/$variant_platform" "oci-archive:$archive" \
      >"$work/pull.log" 2>&1 || { fail "podman pull --platform linux/$variant_platform: $(cat "$work/pull.log")"; continue; }
    ref=$(tail -n 1 "$work/pull.log")
  fi
  got=$(timeout 60 "${cli[@]}" image inspect --format '{{.Id}}' "$ref" 2>&1)
  [ "${got#sha256:}" = "${want#sha256:}" ] && echo "ok: $engine linux/$variant_platform is $want" ||
    fail "$engine linux/$variant_platform gives '$got', not $want"
done <"$work/variants"

left=$(timeout 60 "${cli[@]}" ps -a -q 2>&1) || fail "$engine ps failed: $left"
[ -z "$left" ] || fail "$engine left containers behind: $left"

# The clean-up itself is checked: nothing the test started or made remains.
daemon_pid=$daemon
cleanup
trap - EXIT
for pid in $daemon_pid $children; do
  ! kill -0 "$pid" 2>/dev/null || fail "process $pid ($(cat "/proc/$pid/comm" 2>/dev/null)) survived"
done
! grep -qF " $work" /proc/self/mountinfo || fail "a mount under $work survived"
[ ! -e "$work" ] || fail "$work survived"
for controller in /sys/fs/cgroup/*/; do
  [ ! -e "$controller$cgroup" ] || fail "cgroup $controller$cgroup survived"
done
for path in "${absent[@]}"; do [ ! -e "$path" ] || fail "$path survived"; done
exit $status
