#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the product twice under reprotest, the second time with the
# builder's environment varied: build folder, umask (022, then 002), time
# zone, locale, HOME, PATH order, directory order (disorderfs), the system
# time (faketime), the CPU count, the kernel's personality and the host and
# domain names (in a UTS namespace of its own).  Every
# artefact must come out the same: the program, its SBOM and provenance, the
# .deb, the .rpm, the .tar.gz, the source package and the container image
# archive (for this machine's platform alone, which needs no other machine's
# compiler).  reprotest names what differs through
# diffoscope.  Neither build is given SOURCE_DATE_EPOCH.
# Usage: varied_build.sh CMAKE CPACK SOURCE_DIR IMAGE_ARCH|- CONFIGURE_ARGUMENT...
set -euo pipefail
cmake=$1 cpack=$2 source=$3 image_arch=$4
shift 4
# disorderfs mounts through FUSE; without it the directory order cannot vary.
[ -c /dev/fuse ] || { echo "SKIPPED: no /dev/fuse for disorderfs"; exit 77; }
# reprotest names another host in a UTS namespace of a user namespace of its own.
unshare -r --uts true 2>/dev/null ||
  { echo "SKIPPED: no user namespace here (unshare -r) for another host name"; exit 77; }
unset SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/source"
(cd "$source" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$work/source"

# The build, run by reprotest inside its copy of the source; what it compares
# is left in build/out, which the source package leaves out.
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@")
image=
if [ "$image_arch" != - ]; then
  configure+=(-DGREETING_IMAGE_ARCHITECTURES="$image_arch")
  image="&& '$cmake' --build build/tree --target image && cp build/tree/image/*.oci.tar build/out/"
fi
printf -v configure_words '%q ' "${configure[@]}"
command="umask; mkdir -p build/out && '$cmake' -S . -B build/tree $configure_words \
&& '$cmake' --build build/tree && cp build/tree/greeting build/tree/*.spdx.json build/tree/*.provenance.json build/out/ \
&& (cd build/tree && '$cpack' -B ../out/packages && '$cpack' --config CPackSourceConfig.cmake -B ../out/packages) \
&& cp build/out/packages/*.tar.gz build/out/packages/*.deb build/out/packages/*.rpm build/out/ \
&& rm -rf build/out/packages $image"

# Also varied: the kernel's personality (uname 2.6) and address
# randomisation.  Not varied: the user and group, which need another user
# account.
variations=-all,+build_path,+umask,+timezone,+locales,+home,+exec_path,+fileordering,+time,+num_cpus,+aslr,+kernel
variations+=,+domain_host
timeout 1500 reprotest --verbosity=1 --min-cpus=1 --variations="$variations" --store-dir="$work/store" \
  -s "$work/source" "$command" 'build/out/*' -- null >"$work/reprotest.log" 2>&1 &&
  result=0 || result=$?
# What reprotest varied, and its verdict; the builds' own output only on failure.
grep -E '^(INFO|WARNING|ERROR)|variation|Reproduction|disorderfs' "$work/reprotest.log" | cut -c1-200 || true
if [ "$result" -ne 0 ]; then
  tail -n 80 "$work/reprotest.log"
  echo "FAIL: the varied build differs or did not run (reprotest exit $result)"
  exit 1
fi
status=0
for artefact in greeting greeting-*.spdx.json greeting-*.provenance.json greeting_*.deb greeting-*.rpm greeting-*-Linux-*.tar.gz greeting-[0-9]*[0-9].tar.gz \
  $([ "$image_arch" = - ] || echo greeting-*.oci.tar); do
  for build in control experiment-1; do
    compgen -G "$work/store/$build/source-root/build/out/$artefact" >/dev/null ||
      { echo "FAIL: $build made no $artefact"; status=1; }
  done
done
[ $status -ne 0 ] || echo "compared: $(cd "$work/store/control/source-root/build/out" && echo *)"
exit $status
