#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Boots a machine's real kernel under qemu's system mode with an initramfs
# of our own, and judges the console.
#   program: the program is /init, booted twice, bare and with arguments and
#     an environment on the kernel's command line; each boot must show
#     "Hello World!" once, on the line right before the panic that says init
#     ended with status 0.
#   launch: the launch init is /init, with the program, the probes and the
#     print lock's contention probe beside it; every case it runs must
#     print its "ok" line.  Where the machine has no contention probe, for
#     want of a static C library, CONTENTION_PROBE.skip says why: the other
#     cases must still pass, and the test then skips with that reason.
# Either way qemu must exit by itself within the deadline.  Skips when the
# kernel's set-up found no kernel.
# Usage: boot.sh MODE KERNEL CONSOLE PROGRAM PROBE_DIR CONTENTION_PROBE
#          [KERNEL_OPTION...] -- QEMU [OPTION...]
set -euo pipefail
mode=$1 kernel=$2 console=$3 program=$4 probe_dir=$5 contention_probe=$6
shift 6
# The machine's own options for the kernel's command line: x86's
# no_timer_check, so that a busy host's slow emulated timer is not taken for
# a broken IO-APIC, which the kernel panics over.
options=
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+="$1 "; shift; done
[ "${1:-}" = -- ] || { echo "boot.sh: no -- before qemu" >&2; exit 2; }
shift
if [ ! -s "$kernel" ]; then
  echo "SKIPPED: no kernel at $kernel: the kernel's set-up test says why"
  exit 77
fi
deadline=${GREETING_BOOT_DEADLINE:-180}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The launch init's children beside the program, each a case of its own.
probes="syscall_probe lock_probe tls_probe_dirty tls_small_probe_dirty lock_probe_dirty
  tls_word_probe_dirty tls_full_probe_dirty tls_full_plus_one_probe_dirty"

# newc, owned by 0:0, every time 0, in a fixed order: the same bytes on
# every run.  Debian's kernels bring a /dev/console of their own.
root=$work/root
mkdir -p "$root/dev"
mknod "$root/dev/console" c 5 1
case $mode in
  program)
    cp "$program" "$root/init"
    ;;
  launch)
    mknod "$root/dev/full" c 1 7
    cp "$probe_dir/launch_init" "$root/init"
    cp "$program" "$root/greeting"
    for probe in $probes; do cp "$probe_dir/$probe" "$root/"; done
    contention_skip=
    if [ -f "$contention_probe" ]; then
      cp "$contention_probe" "$root/"
    elif [ -f "$contention_probe.skip" ]; then
      contention_skip=$(cat "$contention_probe.skip")
    else
      echo "boot.sh: neither $contention_probe nor its .skip note was built" >&2
      exit 1
    fi
    ;;
  *) echo "boot.sh: unknown mode $mode" >&2; exit 2 ;;
esac
find "$root" -exec touch -h -d @0 {} +
(cd "$root" && find . -mindepth 1 | LC_ALL=C sort |
  cpio -o -H newc --reproducible -R 0:0 --quiet) >"$work/initramfs"

failures=0
fail() {
  echo "FAIL ($1): $2"
  failures=$((failures + 1))
}

# boot LABEL KERNEL_ARGUMENTS: the console, without carriage returns, in
# $work/LABEL.log.
boot() {
  local label=$1 arguments=$2 status=0 start end
  start=$(date +%s.%N)
  timeout -k 5 "$deadline" "${qemu[@]}" -m 256 -display none -monitor none -no-reboot -nodefaults \
    -kernel "$kernel" -initrd "$work/initramfs" \
    -append "console=$console panic=-1 quiet $options$arguments" </dev/null >"$work/$label.raw" 2>&1 ||
    status=$?
  end=$(date +%s.%N)
  tr -d '\r' <"$work/$label.raw" >"$work/$label.log"
  echo "--- $label: qemu ended with $status after $(awk "BEGIN { print $end - $start }") s; console:"
  cat "$work/$label.log"
  echo "---"
  [ "$status" -eq 0 ] || fail "$label" "qemu did not exit by itself within ${deadline} s (status $status)"
}

panic_line() {
  grep -n 'Kernel panic - not syncing: Attempted to kill init!' "$1" | head -1 | cut -d: -f1
}

check_program_boot() {
  local label=$1 log=$work/$1.log line count before
  line=$(panic_line "$log")
  if [ -z "$line" ]; then
    fail "$label" "no panic line: init never ended"
    return
  fi
  grep -q 'Attempted to kill init! exitcode=0x00000000' "$log" ||
    fail "$label" "init's exit status is not 0: $(sed -n "${line}p" "$log")"
  count=$(grep -c 'Hello World!' "$log" || true)
  [ "$count" -eq 1 ] || fail "$label" "\"Hello World!\" appears $count times, not once"
  before=$(sed -n "$((line - 1))p" "$log")
  [ "$before" = "Hello World!" ] ||
    fail "$label" "the line before the panic is \"$before\", not \"Hello World!\" alone"
}

qemu=("$@")
case $mode in
  program)
    boot bare ""
    check_program_boot bare
    boot arguments "rdinit=/init init=/init GREETING_ENV=probe LANG=C -- a b c"
    check_program_boot arguments
    ;;
  launch)
    boot launch ""
    log=$work/launch.log
    names=(stderr_pipe stderr_closed stderr_reader_gone file_size_limit dev_full $probes)
    if [ -z "$contention_skip" ]; then
      names+=(print_lock_contention)
    else
      grep -qx "launch: print_lock_contention skipped: not in the initramfs" "$log" ||
        fail launch "the contention probe was left out, but the launch init did not skip its case"
    fi
    for name in "${names[@]}"; do
      grep -qx "launch: $name ok" "$log" || fail launch "no \"launch: $name ok\" line"
    done
    grep -q '^launch: .* FAIL' "$log" && fail launch "a case failed: $(grep '^launch: .* FAIL' "$log" | head -3)"
    grep -q '^launch: done' "$log" || fail launch "the launch init did not finish every case"
    grep -q 'Attempted to kill init! exitcode=0x00000000' "$log" ||
      fail launch "the launch init did not exit with status 0"
    ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
if [ -n "${contention_skip:-}" ]; then
  echo "SKIPPED: every other launch case passed; the print lock's contention case: $contention_skip"
  exit 77
fi
echo "all checks passed"
