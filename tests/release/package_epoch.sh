#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One source, one .deb: builds the .deb from the checkout, makes the source
# package there, unpacks it inside an unrelated git repository with a commit
# of its own (dated 2020-01-01, as a distribution's packaging repository
# might be), builds the .deb again there and checks that both have the same
# bytes.  Neither build is given SOURCE_DATE_EPOCH, so the time in both must
# come from the source itself and not from whichever repository surrounds it.
# The provenance names a commit only where the tree is that commit: not the
# surrounding repository's there; in the source package made a checkout of
# its own, its HEAD; and none once a tracked file there has changed.
# Usage: package_epoch.sh CMAKE CPACK SOURCE_DIR BUILD_TYPE CONFIGURE_ARGUMENT...
set -euo pipefail
cmake=$1 cpack=$2 source=$3 type=$4
shift 4
for tool in git dpkg-deb; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool not found: install ${tool/dpkg-deb/dpkg}"; exit 77; }
done
unset SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # build SOURCE BUILD_DIR: configures, builds and makes the .deb
  timeout 300 "$cmake" -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=OFF \
    "${@:3}" >"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
  timeout 300 "$cmake" --build "$2" >>"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
  (cd "$2" && timeout 300 "$cpack" -G DEB -B "$2/packages") >>"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
}

build "$source" "$work/checkout" "$@"
(cd "$work/checkout" && timeout 120 "$cpack" --config CPackSourceConfig.cmake -B "$work/source") \
  >"$work/source.log" 2>&1 || { cat "$work/source.log"; exit 1; }

repository=$work/packaging
mkdir -p "$repository"
tar -xzf "$work"/source/greeting-*.tar.gz -C "$repository"
unpacked=$(ls -d "$repository"/greeting-*)
export GIT_AUTHOR_DATE=2020-01-01T00:00:00Z GIT_COMMITTER_DATE=2020-01-01T00:00:00Z
git() { command git -C "$repository" -c user.name=packager -c user.email=packager@example.org "$@"; }
git init -q
git add -A
git commit -q -m "Import the source package"
[ "$(git log -1 --format=%ct)" = 1577836800 ] || { echo "FAIL: the repository's commit is not dated 2020-01-01"; exit 1; }
build "$unpacked" "$work/elsewhere" "$@"
unset -f git
unset GIT_AUTHOR_DATE GIT_COMMITTER_DATE

status=0
debs=("$work"/checkout/packages/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: the checkout's build made no .deb"; exit 1; }
name=$(basename "${debs[0]}")
if cmp -s "${debs[0]}" "$work/elsewhere/packages/$name"; then
  echo "same: $name from the checkout and from the source package inside another repository"
else
  echo "FAIL: $name differs when built inside another repository"
  for build in checkout elsewhere; do
    echo "$build: $(dpkg-deb --ctrl-tarfile "$work/$build/packages/$name" | tar -tv --full-time | head -1)"
  done
  status=1
fi

# provenance BUILD_DIR WHAT COMMIT|-: the commit the provenance names is
# COMMIT, or there is none.
provenance() {
  local file named
  file=$(echo "$1"/greeting-*.provenance.json)
  [ -f "$file" ] || { echo "FAIL: $2: no provenance"; status=1; return; }
  named=$({ grep -o '"sha1" *: *"[0-9a-f]*"' "$file" | sed 's/.*"\([0-9a-f]*\)"$/\1/' | sort -u || true; } | xargs)
  if [ "$3" = - ] && [ -z "$named" ]; then
    echo "$2: the provenance names no commit"
  elif [ "$3" != - ] && [ "$named" = "$3" ]; then
    echo "$2: the provenance names the commit $3"
  else
    echo "FAIL: $2: the provenance names the commit '$named', not ${3/#-/none}"
    status=1
  fi
}
provenance "$work/elsewhere" "inside another repository" -
# The source package as a checkout of its own, so that what is tried is this
# source, changes not yet committed included; with a commit before, which
# the provenance must not name either.
clone=$work/clone
cp -a "$unpacked" "$clone"
git() { command git -C "$clone" -c user.name=packager -c user.email=packager@example.org "$@"; }
git init -q
git commit -q --allow-empty -m "The start"
git add -A
git commit -q -m "The source"
unset -f git
timeout 300 "$cmake" -S "$clone" -B "$clone-build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=OFF \
  "$@" >"$clone.log" 2>&1 || { cat "$clone.log"; exit 1; }
attestations() {
  timeout 300 "$cmake" --build "$clone-build" --target attestations >>"$clone.log" 2>&1 || { cat "$clone.log"; exit 1; }
}
attestations
provenance "$clone-build" "a clean checkout" "$(git -C "$clone" rev-parse HEAD)"
echo "# changed" >>"$clone/README.md"
attestations
provenance "$clone-build" "a checkout with a changed file" -
exit $status
