#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every entry of every package and of the container image carries the
# package's time and the mode we choose, whatever the builder's umask and
# whatever the files' own times.  Builds twice from a copy of the source:
# - under umask 0002, without SOURCE_DATE_EPOCH, with NEWS touched to now:
#   the time must be that of NEWS's newest entry, read here from NEWS;
# - under umask 0022 with SOURCE_DATE_EPOCH: the time must be that.
# Modes: folders 0755, files 0644, programs 0755 (the installed program, and
# in the source package the scripts its owner may run).
# A machine without DEB_ARCH ("-"), a name in Debian, makes no .deb.
# Usage: package_entries.sh CMAKE CPACK SOURCE_DIR IMAGE_ARCH|- DEB_ARCH|- CONFIGURE_ARGUMENT...
set -euo pipefail
shopt -s extglob
cmake=$1 cpack=$2 source=$3 image_arch=$4 deb_arch=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

signature=$(grep -m1 '^ -- ' "$source/NEWS") || { echo "FAIL: NEWS has no signed entry"; exit 1; }
news_epoch=$(date -u -d "${signature#*>  }" +%s) || { echo "FAIL: NEWS's date does not read"; exit 1; }
# The source's programs are the files its owner may run: the umask takes
# nothing from the owner.
executables=$(cd "$source" && find . -path ./build -prune -o -path ./.git -prune -o \
  -type f -perm -u+x -printf '%P\n')

build() {  # build DIR UMASK: copies the source, builds, makes every package
  (
    umask "$2"
    # Copied as a checkout under this umask would be, whoever runs the test.
    mkdir -p "$1/source"
    (cd "$source" && tar --exclude=./build --exclude=./.git -cf - .) |
      tar --no-same-permissions -xf - -C "$1/source"
    touch "$1/source/NEWS"  # a clone's time, which must not reach the packages
    image=()
    [ "$image_arch" = - ] || image=(-DGREETING_IMAGE_ARCHITECTURES="$image_arch")
    timeout 300 "$cmake" -S "$1/source" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF "${image[@]}" "$@"
    timeout 300 "$cmake" --build "$1/build"
    cd "$1/build"
    timeout 300 "$cpack" -B "$1/packages"
    timeout 300 "$cpack" --config CPackSourceConfig.cmake -B "$1/packages"
    [ "$image_arch" = - ] || timeout 300 "$cmake" --build "$1/build" --target image
  ) >"$1.log" 2>&1 || { cat "$1.log"; exit 1; }
}

# check WHAT EPOCH EXECUTABLES: reads "MODE DATE TIME NAME" lines on standard
# input, one an entry; EXECUTABLES is a pattern of the names that are programs.
check() {
  local what=$1 expected wrong=0 mode date time name
  expected=$(TZ=UTC date -d "@$2" '+%F %T')
  while read -r mode date time name; do
    name=${name#./}
    case $mode in
      d*) want=drwxr-xr-x ;;
      l*) want=$mode ;;
      *) want=-rw-r--r--
         # shellcheck disable=SC2254
         case $name in @($3)) want=-rwxr-xr-x ;; esac ;;
    esac
    if [ "$mode" != "$want" ] || [ "$date $time" != "$expected" ]; then
      [ $wrong -ge 5 ] || fail "$what: $mode $date $time $name (want $want $expected)"
      wrong=$((wrong + 1))
    fi
    entries=$((entries + 1))
  done
  [ $wrong -eq 0 ] || fail "$what: $wrong entries wrong"
}
tar_entries() {  # tar's listing as MODE DATE TIME NAME
  TZ=UTC tar -tv --full-time --numeric-owner "$@" | awk '{ $2 = ""; $3 = ""; print }' |
    awk '{ print $1, $2, $3, $4 }'
}

inspect() {  # inspect DIR EPOCH
  local packages=$1/packages found=0
  entries=0
  local programs='usr/bin/greeting|bin/greeting|*/bin/greeting'
  for deb in "$packages"/*.deb; do
    [ -e "$deb" ] || continue
    found=$((found + 1))
    check "$(basename "$deb") data" "$2" "$programs" < <(dpkg-deb --fsys-tarfile "$deb" | tar_entries -f -)
    check "$(basename "$deb") control" "$2" "" < <(dpkg-deb --ctrl-tarfile "$deb" | tar_entries -f -)
    # ar lists its members' times to the minute.
    TZ=UTC ar tv "$deb" | while read -r _ _ _ month day clock year member; do
      [ "$month $day $clock $year" = "$(TZ=UTC date -d "@$2" '+%b %-d %H:%M %Y')" ] || echo "$member"
    done | sed 's/^/FAIL: deb member dated otherwise: /' | grep . && status=1
  done
  for rpm in "$packages"/*.rpm; do
    [ -e "$rpm" ] || continue
    found=$((found + 1))
    [ "$(rpm -qp --qf '%{BUILDTIME}' "$rpm" 2>/dev/null)" = "$2" ] || fail "$(basename "$rpm"): build time"
    check "$(basename "$rpm")" "$2" "$programs" < <(rpm -qp --qf '[%{FILEMODES:perms} %{FILEMTIMES} %{FILENAMES}\n]' \
      "$rpm" 2>/dev/null | while read -r mode time name; do
        echo "$mode $(TZ=UTC date -d "@$time" '+%F %T') ${name#/}"
      done)
  done
  for archive in "$packages"/*-Linux-*.tar.gz; do
    [ -e "$archive" ] || continue
    found=$((found + 1))
    check "$(basename "$archive")" "$2" "$programs" < <(tar_entries -zf "$archive")
  done
  local pattern='*/bin/greeting'
  for script in $executables; do pattern+="|*/$script"; done
  for archive in "$packages"/greeting-[0-9]*.tar.gz; do
    [ -e "$archive" ] || continue
    [[ $archive != *-Linux-* ]] || continue
    found=$((found + 1))
    check "$(basename "$archive")" "$2" "$pattern" < <(tar_entries -zf "$archive")
  done
  if [ "$image_arch" != - ]; then
    local image
    image=$(ls "$1"/build/image/greeting-*.oci.tar)
    found=$((found + 1))
    check "$(basename "$image")" "$2" "$programs" < <(tar_entries -f "$image")
    mkdir -p "$1/blobs"
    tar -xf "$image" -C "$1/blobs"
    for blob in "$1"/blobs/blobs/sha256/*; do
      if gzip -t "$blob" 2>/dev/null && tar -tzf "$blob" >/dev/null 2>&1; then
        check "layer $(basename "$blob" | cut -c1-12)" "$2" "$programs" < <(tar_entries -zf "$blob")
      fi
    done
  fi
  # The tarball, the source package and the .deb at least.
  least=3
  [ "$deb_arch" != - ] || least=2
  [ $found -ge $least ] || fail "only $found packages made"
  echo "checked $entries entries of $found archives against $(TZ=UTC date -d "@$2" '+%F %T')"
}

unset SOURCE_DATE_EPOCH
build "$work/news" 0002 "$@"
inspect "$work/news" "$news_epoch"

export SOURCE_DATE_EPOCH=1234567890
build "$work/epoch" 0022 "$@"
inspect "$work/epoch" "$SOURCE_DATE_EPOCH"
exit $status
