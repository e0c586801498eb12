#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a key of its own, then a tree of this source that builds the
# signed repositories of the machines given: without a key the target says
# so and makes nothing; with it, every machine's package is there, every
# signature verifies by the exported key, and a second run a moment later
# gives the same bytes.  WORK keeps the tree, the key (key.asc) and another
# (other.asc) for the install tests.
# Usage: make_repositories.sh CMAKE SOURCE WORK PLATFORMS DEB_ARCHES RPM_ARCHES
set -euo pipefail
cmake=$1 source=$2 work=$3 platforms=$4 debs=$5 rpms=$6
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
for name in key other; do
  gpg --batch --quiet --pinentry-mode loopback --passphrase '' \
    --quick-gen-key "greeting $name <$name@greeting.example.org>" ed25519 sign never
  fingerprint=$(gpg --batch --no-auto-check-trustdb --with-colons --list-secret-keys "$name@greeting.example.org" |
    awk -F: '$1 == "fpr" {print $10; exit}')
  gpg --batch --pinentry-mode loopback --passphrase '' --armor --export-secret-keys "$fingerprint" \
    >"$work/$name.asc"
done
gpgconf --kill gpg-agent
rm -rf "$GNUPGHOME"
unset GNUPGHOME

tree=$work/tree repository=$work/tree/repository
configure() {
  timeout 300 "$cmake" -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF "-DGREETING_IMAGE_ARCHITECTURES=$platforms" "$@" >"$work/log" 2>&1 ||
    { cat "$work/log"; echo "FAIL: configuring failed"; exit 1; }
}
build() { timeout 900 "$cmake" --build "$tree" --target repositories -j 2 >"$work/log" 2>&1; }

configure -DGREETING_SIGNING_KEY=
if build; then
  fail "the repositories were made without a key"
fi
grep -q "No signing key: configure with -DGREETING_SIGNING_KEY" "$work/log" ||
  { cat "$work/log"; fail "without a key the target does not say so"; }
[ ! -e "$repository" ] || fail "without a key the target made $repository"

configure "-DGREETING_SIGNING_KEY=$work/key.asc"
build || { cat "$work/log"; echo "FAIL: the repositories were not made"; exit 1; }
cp -a "$repository" "$work/first"
# A second later, so that any signature carrying the build's clock differs.
sleep 1
build || { cat "$work/log"; echo "FAIL: the repositories were not made again"; exit 1; }
diff -r "$work/first" "$repository" && echo "two runs gave the same bytes" ||
  fail "two runs of the target differ"
rm -rf "$work/first"

keyring=$repository/greeting-archive-keyring.gpg suite=$repository/apt/dists/stable
for signed in "$suite/InRelease" "$suite/Release.gpg $suite/Release" \
  "$repository/rpm/repodata/repomd.xml.asc $repository/rpm/repodata/repomd.xml"; do
  # shellcheck disable=SC2086
  gpgv --keyring "$keyring" $signed 2>"$work/log" || { cat "$work/log"; fail "${signed%% *} does not verify"; }
done
for arch in $debs; do
  index=main/binary-$arch/Packages
  grep -q "^Architecture: $arch\$" "$suite/$index" || fail "no $arch package in $index"
  grep -q " $index\$" "$suite/Release" || fail "Release does not list $index"
done
rpmdb=$work/rpmdb
mkdir "$rpmdb"
rpm --dbpath "$rpmdb" --import "$repository/greeting-archive-keyring.asc"
for arch in $rpms; do
  package=$(echo "$repository"/rpm/greeting-*."$arch".rpm)
  [ -f "$package" ] || { fail "no $arch .rpm"; continue; }
  rpm --dbpath "$rpmdb" -K "$package" | grep -q ": digests signatures OK\$" ||
    fail "$(rpm --dbpath "$rpmdb" -K "$package")"
  zgrep -q "<arch>$arch</arch>" "$repository"/rpm/repodata/*-primary.xml.gz ||
    fail "the metadata lists no $arch package"
done
rm -rf "$rpmdb"
[ $status -eq 0 ] && echo "repositories of $debs ($rpms): signed, complete and reproducible"
exit $status
