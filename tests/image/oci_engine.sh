#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Loads the image archive into a container engine exactly as a user would
# (`docker load -i ARCHIVE`, `podman load -i ARCHIVE`, `ctr images import
# ARCHIVE`, no other flags) and runs it: plain (as the image's own user,
# 65534:65534), hardened (--read-only --user 65534:65534 --cap-drop ALL
# --network none; containerd: --read-only), as --user 0:0, and with standard
# error a pipe whose reader has gone.  Each run gives exactly the 13 bytes on
# standard error, nothing on standard output, and status 0.  The engine is
# private to the test: docker and containerd are daemons of their own (their
# own data and state folders, socket, no network set-up), podman a private
# vfs store; afterwards no image, container, daemon, mount, cgroup or folder
# of the test is left.
# With REGISTRY (HOST:PORT, where oci_registry.sh has pushed the image) the
# image is pulled from there instead, its digest checked against INDEX, this
# machine's platform run plainly, and every other platform of the archive's
# index pulled and checked for its config, architecture and variant.
# Before the image is judged, CONTROL, a static program that only exits 0,
# runs in the same engine (or, where the engine cannot start, under runc
# alone): only where the control cannot run either is the test skipped,
# with the runtime's own message.
# Each platform told from another by its variant alone (arm/v5, arm/v6,
# arm/v7) must be its own manifest's image: docker's tag for it, and
# podman's pull naming it.
# Usage: oci_engine.sh docker|podman|containerd ARCHIVE VERSION PLATFORM CONTROL [REGISTRY INDEX]
#   PLATFORM is the OCI architecture the loaded image must have (this
#   machine's).  Exits 77 (skipped), with the reason, where the engine is
#   missing, the user is not root, or this machine cannot run containers.
set -uo pipefail
engine=$1 archive=$2 version=$3 platform=$4 control=$5 registry=${6:-} index_digest=${7:-}
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "the $engine runs need root"
case $engine in
  # Debian's client and daemon, whatever else is first on the PATH.
  docker) for tool in /usr/bin/docker /usr/sbin/dockerd; do
      [ -x $tool ] || skip "no $tool (install docker.io)"
    done ;;
  podman) command -v podman >/dev/null || skip "no podman (install podman)" ;;
  containerd) for tool in containerd ctr containerd-shim-runc-v2; do
      command -v $tool >/dev/null || skip "no $tool (install containerd)"
    done ;;
  *) echo "unknown engine $engine" >&2; exit 2 ;;
esac
# Every engine here runs its containers with runc, which also runs the
# control where the engine itself cannot start.
command -v runc >/dev/null || skip "no runc (install runc)"
[ -x "$control" ] || { echo "FAIL: no control program $control"; exit 1; }

work=$(mktemp -d)
# Our own cgroup parent, so that what the engine creates there can be removed.
cgroup=greeting-test-$$
daemon=
children=
status=0
fail() { echo "FAIL: $*"; status=1; }

# The engine's command, pointed at the private state.
case $engine in
  docker) cli=(/usr/bin/docker -H "unix://$work/docker.sock") ;;
  podman)
    # Its state, temporary files, networks and runc's state in the work folder
    # too, and no network by default, like the docker daemon without a bridge:
    # a bridge would leave netavark's firewall chains on the host.
    mkdir -p "$work/tmp"
    printf '[containers]\nnetns = "none"\n[engine]\nimage_copy_tmp_dir = "%s"\n' "$work/tmp" \
      >"$work/containers.conf"
    export CONTAINERS_CONF=$work/containers.conf TMPDIR=$work/tmp
    cli=(podman --root "$work/root" --runroot "$work/runroot" --storage-driver vfs
      --cgroup-manager cgroupfs --events-backend file --tmpdir "$work/libpod"
      --network-config-dir "$work/networks" --runtime-flag "root=$work/runc") ;;
  containerd)
    # Only what ctr needs: the Kubernetes plugin would want networks of its own.
    printf 'version = 2\nroot = "%s"\nstate = "%s"\ndisabled_plugins = ["io.containerd.grpc.v1.cri"]\n[grpc]\n  address = "%s"\n' \
      "$work/croot" "$work/cstate" "$work/containerd.sock" >"$work/containerd.toml"
    # The native snapshotter copies, as docker's vfs and podman's do, and so
    # needs no overlay mounts.
    export CONTAINERD_SNAPSHOTTER=native
    cli=(ctr --address "$work/containerd.sock" --namespace greeting-test) ;;
esac

# What the engine makes outside its private folders whatever its options
# (docker's identity key, its plugin folder and containerd's shim sockets;
# podman's network run folder, runc's default root and the lock of its
# short-name cache): what was not there before the test goes again after
# it.  The image copies' cache in /var/lib/containers/cache stays, shared by
# every tool that copies images.
case $engine in
  docker) machine_wide=(/etc/docker/key.json /etc/docker /run/docker/plugins /run/docker
    /run/containerd/s /run/containerd) ;;
  podman) machine_wide=(/run/containers/networks /run/containers /run/runc
    /var/cache/containers/short-name-aliases.conf.lock /var/cache/containers) ;;
  containerd) machine_wide=(/run/containerd/fifo /run/containerd/runc/greeting-test
    /run/containerd/runc /run/containerd/s /run/containerd) ;;
esac
absent=()
for path in "${machine_wide[@]}"; do [ -e "$path" ] || absent+=("$path"); done

cleanup() {
  if [ "$engine" = containerd ] && [ -n "$daemon" ]; then
    for task in $(timeout 60 "${cli[@]}" tasks ls -q 2>/dev/null); do
      timeout 60 "${cli[@]}" tasks kill -s KILL "$task" >/dev/null 2>&1
      timeout 60 "${cli[@]}" tasks delete -f "$task" >/dev/null 2>&1
    done
    for container in $(timeout 60 "${cli[@]}" containers ls -q 2>/dev/null); do
      timeout 60 "${cli[@]}" containers delete "$container" >/dev/null 2>&1
    done
    # shellcheck disable=SC2046
    timeout 60 "${cli[@]}" images rm $(timeout 60 "${cli[@]}" images ls -q 2>/dev/null) >/dev/null 2>&1
  elif [ -n "$daemon" ] || [ "$engine" = podman ]; then
    timeout 60 "${cli[@]}" rm -f -a >/dev/null 2>&1 ||
      timeout 60 "${cli[@]}" container prune -f >/dev/null 2>&1
    timeout 60 "${cli[@]}" rmi -f -a >/dev/null 2>&1 ||
      timeout 60 "${cli[@]}" image prune -a -f >/dev/null 2>&1
  fi
  if [ -n "$daemon" ]; then
    # Only the daemon this test started, by its process id; docker's stops
    # the containerd it started itself, and any shim left is ended by id.
    children=$(cat "/proc/$daemon/task/"*/children 2>/dev/null)
    kill "$daemon" 2>/dev/null
    for _ in $(seq 300); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
    for child in $children; do kill -KILL "$child" 2>/dev/null; done
    daemon=
  fi
  runc --root "$work/control-runc" delete -f greeting-control-$$ >/dev/null 2>&1
  # Mounts under the work folder (docker's data root, podman's shm), deepest first.
  awk -v w="$work" 'index($5, w) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
    while read -r mount; do umount -l "$mount"; done
  for controller in /sys/fs/cgroup/*/ /sys/fs/cgroup/; do
    [ -d "$controller$cgroup" ] && find "$controller$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null
  done
  rm -rf "$work"
  for path in "${absent[@]}"; do
    if [ -d "$path" ]; then rmdir "$path" 2>/dev/null; else rm -f "$path"; fi
  done
}
trap cleanup EXIT

# The control's root file system: the program alone, as the image has.
# Readable and runnable by the image's user whatever the umask the test runs
# under, as the image's own root is.
install -d -m 0755 "$work/control" "$work/control/rootfs"
install -m 0755 "$control" "$work/control/rootfs/control"

# control_under_runc: where the engine cannot start, whether this machine
# can run a container at all, with the runtime under every engine here.
# Succeeds, or prints runc's own message and fails.
control_under_runc() {
  # The least a runtime needs: the program, its user, its root, namespaces
  # of its own, and /proc, which runc reads as it starts the program.
  jq -n '{ociVersion: "1.0.2", process: {args: ["/control"], cwd: "/", user: {uid: 65534, gid: 65534}},
    root: {path: "rootfs"}, mounts: [{destination: "/proc", type: "proc", source: "proc"}],
    linux: {namespaces: [{type: "pid"}, {type: "mount"}, {type: "ipc"},
    {type: "uts"}, {type: "network"}]}}' >"$work/control/config.json" || return 1
  timeout 60 runc --root "$work/control-runc" run -b "$work/control" greeting-control-$$ \
    </dev/null >"$work/control.log" 2>&1 || { tail -1 "$work/control.log"; return 1; }
}

# engine_cannot_start WHAT REASON: skipped if the control cannot run either,
# since then no container can run here; otherwise the failure is the test's
# own (a bad flag or config), and fails.  A control that cannot run even
# alone in a plain chroot of its root is broken itself and judges nothing.
engine_cannot_start() {
  local what=$1 reason=$2 runtime
  if runtime=$(control_under_runc); then
    echo "FAIL: $what, though a container runs here under runc: $reason"
    exit 1
  fi
  if ! runtime=$(chroot --userspec=65534:65534 "$work/control/rootfs" /control 2>&1 </dev/null); then
    echo "FAIL: the control cannot run alone in its own root either, so it shows nothing: ${runtime:-a failing status}"
    exit 1
  fi
  cleanup
  trap - EXIT
  skip "$what; runc cannot run a container here either: $runtime"
}

case $engine in
  docker)
    /usr/sbin/dockerd --data-root "$work/data" --exec-root "$work/exec" -H "unix://$work/docker.sock" \
      --pidfile "$work/docker.pid" --storage-driver vfs --bridge=none --iptables=false \
      --cgroup-parent "/$cgroup" >"$work/daemon.log" 2>&1 & ;;
  containerd)
    containerd --config "$work/containerd.toml" >"$work/daemon.log" 2>&1 & ;;
esac
if [ "$engine" != podman ]; then
  daemon=$!
  for _ in $(seq 300); do
    kill -0 "$daemon" 2>/dev/null || break
    timeout 10 "${cli[@]}" version >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! timeout 10 "${cli[@]}" version >/dev/null 2>&1; then
    reason=$( (grep -iE 'error|fail|unknown|denied|not supported' "$work/daemon.log" || cat "$work/daemon.log") | tail -1)
    engine_cannot_start "$engine cannot start" "${reason:-no answer within 30 s}"
  fi
  [ "$engine" != docker ] || [ "$(cat "$work/docker.pid")" = "$daemon" ] ||
    fail "the pid file names $(cat "$work/docker.pid"), not $daemon"
elif ! timeout 60 "${cli[@]}" images -q >"$work/info.log" 2>&1; then
  engine_cannot_start "podman cannot start" "$(tail -1 "$work/info.log")"
fi

run_options=()
case $engine in
  podman)
    # This sandbox lacks CAP_SYS_RESOURCE, which crun would need to raise the limits.
    run_options=(--runtime runc --ulimit nofile=1024:1024 --ulimit nproc=1024:1024
      --cgroup-parent "/$cgroup" --cgroups no-conmon) ;;
  docker) run_options=(--cgroup-parent "/$cgroup") ;;
esac

# engine_run ID IMAGE [COMMAND]: one run with the options in $extra,
# removed afterwards, with the caller's standard streams.
extra=()
engine_run() {
  local id=$1 image=$2
  shift 2
  if [ "$engine" = containerd ]; then
    # Its FIFOs and runc's state in the work folder too.
    timeout 120 "${cli[@]}" run --rm --cgroup "/$cgroup/$id" --fifo-dir "$work/fifo" \
      --runc-root "$work/runc" "${extra[@]}" "$image" "$id" "$@"
  else
    timeout 120 "${cli[@]}" run --rm "${run_options[@]}" "${extra[@]}" "$image" "$@"
  fi
}

# The control, in the engine itself: if it cannot run, nothing can here.
if [ "$engine" = containerd ]; then
  extra=(--rootfs)
  engine_run control "$work/control/rootfs" /control </dev/null >"$work/control.log" 2>&1
else
  tar -C "$work/control/rootfs" -c . >"$work/control.tar" &&
    timeout 60 "${cli[@]}" import "$work/control.tar" greeting-control:1 >/dev/null 2>"$work/control.log" &&
    engine_run control greeting-control:1 /control </dev/null >"$work/control.log" 2>&1
fi || engine_cannot_start "$engine cannot run a static program that only exits 0" "$(tail -1 "$work/control.log")"
echo "ok: $engine runs the control, so the image is judged"

name=greeting:$version
if [ -n "$registry" ]; then
  # The pull, as the README gives it: local registries speak plain HTTP.
  name=$registry/greeting:$version
  case $engine in
    docker) pull=(pull) ;;
    podman) pull=(pull --tls-verify=false) ;;
    containerd) pull=(images pull --plain-http) ;;
  esac
  if ! timeout 120 "${cli[@]}" "${pull[@]}" "$name" >"$work/pull.log" 2>&1; then
    fail "$engine pull: $(tail -3 "$work/pull.log")"
    exit 1
  fi
  loaded=$name
  # The digest the engine records is the image index's, not one platform's.
  case $engine in
    docker) got=$(timeout 60 "${cli[@]}" image inspect --format '{{join .RepoDigests " "}}' "$name" 2>&1) ;;
    podman) got=$(timeout 60 "${cli[@]}" image inspect --format '{{.Digest}}' "$name" 2>&1) ;;
    containerd) got=$(timeout 60 "${cli[@]}" images ls 2>&1 | awk -v n="$name" '$1 == n { print $3 }') ;;
  esac
  [ "${got##*@}" = "$index_digest" ] || fail "$engine pulled $name as '$got', not $index_digest"
else
  # The load, as the README gives it.
  case $engine in
    containerd) load=(images import) ;;
    *) load=(load -i) ;;
  esac
  if ! timeout 120 "${cli[@]}" "${load[@]}" "$archive" >"$work/load.log" 2>&1; then
    fail "$engine load: $(cat "$work/load.log")"
    exit 1
  fi
  # podman puts its local images under localhost/; the runs use the short
  # name, as the README does.
  loaded=$name
  [ "$engine" != podman ] || loaded=localhost/$name
  if [ "$engine" = containerd ]; then
    grep -q "^unpacking $loaded " "$work/load.log" ||
      { fail "ctr import named no $loaded: $(cat "$work/load.log")"; exit 1; }
  else
    # Without the name a run would try a registry instead.
    grep -qx "Loaded image: $loaded" "$work/load.log" ||
      { fail "$engine load named no $loaded: $(cat "$work/load.log")"; exit 1; }
  fi
  # podman reads the archive as OCI, taking this machine's image from the
  # index; had it fallen back to docker's manifest.json it would load them all.
  [ "$engine" != podman ] || [ "$(grep -c '^Loaded image: ' "$work/load.log")" = 1 ] ||
    fail "podman did not load one image from the index: $(grep '^Loaded image: ' "$work/load.log" | tr '\n' ' ')"
fi
if [ "$engine" != containerd ]; then
  got=$(timeout 60 "${cli[@]}" image inspect --format '{{.Os}}/{{.Architecture}}' "$name" 2>&1)
  [ "$got" = "linux/$platform" ] || fail "$name is '$got', not linux/$platform"
  got=$(timeout 60 "${cli[@]}" image inspect --format '{{.Config.User}}' "$name" 2>&1)
  [ "$got" = 65534:65534 ] || fail "$name runs as '$got', not 65534:65534"
fi
printf 'Hello World!\n' >"$work/expected"

# check NAME STATUS: the run's status, standard output and standard error.
check() {
  local name=$1 got=$2 err=${3:-$work/err}
  [ "$got" -eq 0 ] || fail "$name: status $got$( [ "$got" -gt 128 ] && echo " (signal $((got - 128)))")"
  cmp -s "$err" "$work/expected" || fail "$name: standard error held $(od -An -c "$err" | tr -s ' ')"
  [ ! -s "$work/out" ] || fail "$name: standard output held $(od -An -c "$work/out" | tr -s ' ')"
  [ "$got" -ne 0 ] || ! cmp -s "$err" "$work/expected" || [ -s "$work/out" ] || echo "ok: $engine $name"
}

if [ "$engine" = containerd ]; then
  runs=("plain|" "read-only|--read-only")
else
  runs=(
    "plain|"
    "hardened|--read-only --user 65534:65534 --cap-drop ALL --network none"
    "as-root|--user 0:0"
  )
fi
# From a registry, this machine's platform once; the archive's runs cover the rest.
[ -z "$registry" ] || runs=("pulled|")
for entry in "${runs[@]}"; do
  label=${entry%%|*}
  read -ra extra <<<"${entry#*|}"
  got=0
  engine_run "greeting-$label" "$name" </dev/null >"$work/out" 2>"$work/err" || got=$?
  check "$label" "$got"
done

# A pipe whose reader has exited before the run starts.
broken_pipe() { exec {pipe}> >(:); wait $! || true; }
if [ -n "$registry" ]; then
  :
elif [ "$engine" = podman ]; then
  # Podman's passthrough hands the container the caller's own descriptors,
  # so the program itself meets the broken pipe.  It runs in the host's PID
  # namespace: as a container's process 1 the kernel would spare it an
  # unignored SIGPIPE, and the run could not fail.
  broken_pipe
  got=0
  extra=(--log-driver passthrough --pid host)
  engine_run reader-gone "$name" </dev/null >"$work/out" 2>&"$pipe" ||
    got=$?
  exec {pipe}>&-
  check "stderr-reader-gone-pid-host" "$got" "$work/expected"
elif [ "$engine" = docker ]; then
  # docker always puts its own pipe between the program and the caller, so
  # the program never meets the broken pipe: this run shows only that the
  # container still ends with status 0 and its bytes in the log when the
  # client's reader is gone.  The client, a Go program, is itself ended by
  # the broken pipe, so the container's status and log are read back.
  broken_pipe
  timeout 120 "${cli[@]}" run --name greeting-reader-gone "${run_options[@]}" "$name" </dev/null \
    >"$work/out" 2>&"$pipe"
  exec {pipe}>&-
  got=$(timeout 60 "${cli[@]}" wait greeting-reader-gone 2>&1)
  [[ $got =~ ^[0-9]+$ ]] || got=255
  timeout 60 "${cli[@]}" logs greeting-reader-gone >"$work/out" 2>"$work/err" || got=255
  check client-reader-gone-log-kept "$got"
  timeout 60 "${cli[@]}" rm greeting-reader-gone >/dev/null || fail "could not remove greeting-reader-gone"
fi

# Every other platform of the archive's index, pulled by its platform:
# nothing to run without an emulator, but the engine must pick that
# platform's image, whose config names its architecture and variant.
if [ -n "$registry" ]; then
  mkdir "$work/archive"
  tar -xf "$archive" -C "$work/archive"
  index=$work/archive/blobs/sha256/${index_digest#sha256:}
  while read -r manifest arch variant; do
    [ "$arch" != "$platform" ] || continue
    wanted=linux/$arch${variant:+/$variant}
    config=$(jq -r .config.digest "$work/archive/blobs/sha256/${manifest#sha256:}")
    # A config may name the architecture alone, shared by the variants the
    # index names for it (v5 and v6 the same program); a variant it names
    # is one of those.
    variants=$(jq -c --arg m "$manifest" '[.manifests[] | select(.digest == $m) | .platform.variant // ""]' "$index")
    before=$status
    jq -e --arg a "$arch" --argjson v "$variants" \
      '.architecture == $a and .os == "linux" and (.variant == null or (.variant as $x | any($v[]; . == $x)))' \
      "$work/archive/blobs/sha256/${config#sha256:}" >/dev/null ||
      fail "$wanted: its config names $(jq -c '[.os, .architecture, .variant]' "$work/archive/blobs/sha256/${config#sha256:}")"
    case $engine in
      docker) pull=(pull --platform "$wanted") ;;
      podman) pull=(pull --tls-verify=false --platform "$wanted") ;;
      containerd) pull=(images pull --plain-http --platform "$wanted") ;;
    esac
    if ! timeout 120 "${cli[@]}" "${pull[@]}" "$name" >"$work/pull.log" 2>&1; then
      fail "$engine pull $wanted: $(tail -1 "$work/pull.log")"
      continue
    fi
    # What the engine took for that platform is its config: docker and
    # podman name the image by it; containerd holds the blob.
    if [ "$engine" = containerd ]; then
      got=$(timeout 60 "${cli[@]}" content get "$config" 2>&1 | jq -r '[.os, .architecture, .variant // ""] | join("/")' 2>&1)
      [ "$got" = "$(jq -r '[.os, .architecture, .variant // ""] | join("/")' "$work/archive/blobs/sha256/${config#sha256:}")" ] ||
        fail "$wanted: containerd holds no config $config ($got)"
    else
      got=$(timeout 60 "${cli[@]}" image inspect --format '{{.Id}} {{.Os}}/{{.Architecture}}' "$name" 2>&1)
      [ "$got" = "${config#sha256:} linux/$arch" ] || [ "$got" = "$config linux/$arch" ] ||
        fail "$wanted: $engine pulled '$got', not ${config#sha256:} linux/$arch"
    fi
    [ "$status" != "$before" ] || echo "ok: $engine pulls $wanted, config $config"
  done < <(jq -r '.manifests[] | select(.annotations["vnd.docker.reference.type"] != "attestation-manifest") | "\(.digest) \(.platform.architecture) \(.platform.variant // "")"' "$index")
fi

# Each platform that differs from another in its variant alone (arm/v5,
# arm/v6, arm/v7) is the image of that manifest's config: in docker under
# its own tag, in podman as a pull naming the platform picks it.  Nothing
# here runs them: that needs the host to run those machines' programs.
# Last, since podman's pull moves the image's name to what it pulls.
if [ -z "$registry" ] && [ "$engine" != containerd ]; then
  mkdir -p "$work/archive"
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
fi

case $engine in
  containerd) left=$(timeout 60 "${cli[@]}" containers ls -q 2>&1) ;;
  *) left=$(timeout 60 "${cli[@]}" ps -a -q 2>&1) ;;
esac || fail "$engine could not list its containers: $left"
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
for controller in /sys/fs/cgroup/*/ /sys/fs/cgroup/; do
  [ ! -e "$controller$cgroup" ] || fail "cgroup $controller$cgroup survived"
done
for path in "${absent[@]}"; do [ ! -e "$path" ] || fail "$path survived"; done
exit $status
