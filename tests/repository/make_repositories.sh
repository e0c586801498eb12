#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a key of its own, then a tree of this source that builds the
# signed repositories of the machines given: without a key, or with one no
# user's apt or dnf would take (expired since the release date, revoked, or
# expiring before the signatures' time), the target says so in one line and
# makes nothing; with a sound key, every machine's package is there, every
# signature verifies by the exported key and has a digest of SHA-256 or
# stronger, and a second run a moment later gives the same bytes.  WORK keeps
# the tree, the key (key.asc) and another (other.asc) for the install tests.
# Usage: make_repositories.sh CMAKE SOURCE WORK PLATFORMS DEB_ARCHES RPM_ARCHES
set -euo pipefail
cmake=$1 source=$2 work=$3 platforms=$4 debs=$5 rpms=$6
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
# NAME EXPIRY [TIME]: the key, made at TIME (gpg's form) or now.
declare -A fingerprints=()
make_key() {
  gpg --batch --quiet --no-auto-check-trustdb --pinentry-mode loopback --passphrase '' \
    ${3:+--faked-system-time "$3!"} \
    --quick-gen-key "greeting $1 <$1@greeting.example.org>" ed25519 sign "$2" 2>&1 |
    { grep -v 'faked system time' || true; }
  fingerprints[$1]=$(gpg --batch --no-auto-check-trustdb --with-colons --list-secret-keys "$1@greeting.example.org" |
    awk -F: '$1 == "fpr" {print $10; exit}')
}
make_key key never
make_key other never
# Valid from before the release date (NEWS's, 2026-12-22) to after it, but
# expired now: gpg signs at that date, and every user's apt then refuses.
make_key expired 2026-12-30 20261201T000000
make_key revoked never
sed 's/^:-----BEGIN/-----BEGIN/' "$GNUPGHOME/openpgp-revocs.d/${fingerprints[revoked]}.rev" |
  gpg --batch --quiet --no-auto-check-trustdb --import
make_key brief 2d
for name in "${!fingerprints[@]}"; do
  gpg --batch --no-auto-check-trustdb --pinentry-mode loopback --passphrase '' --armor \
    --export-secret-keys "${fingerprints[$name]}" >"$work/$name.asc"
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

# KEY WHY [SOURCE_DATE_EPOCH]: the build refuses KEY, saying WHY in one line.
refused() {
  SOURCE_DATE_EPOCH=${3:-} configure "-DGREETING_SIGNING_KEY=$work/$1.asc"
  if build; then
    fail "the repositories were signed by the $1 key"
  fi
  grep -qxE "repository.sh: refusing to sign: key ${fingerprints[$1]} $2" "$work/log" ||
    { cat "$work/log"; fail "the build does not refuse the $1 key by its fingerprint and expiry"; }
  ! compgen -G "$repository/*" >/dev/null || fail "with the $1 key the target made $(ls "$repository")"
}
refused expired "expired on 2026-12-30T[0-9:]+Z"
refused revoked "\(expiry never\) is revoked"
# A release dated after the key's expiry, which gpg would refuse to sign at.
later=$(($(date +%s) + 10 * 86400))
refused brief "expires on [-0-9T:]+Z, before the signatures' time $(date -u -d "@$later" +%Y-%m-%dT%H:%M:%SZ)" $later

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
# Each signature's digest is SHA-256 or stronger: systems with current
# crypto policies refuse SHA-1, though Debian's own apt, rpm and dnf take it.
export GNUPGHOME=$work/listing
mkdir -m 700 "$GNUPGHOME"
for signature in "$suite/InRelease" "$suite/Release.gpg" "$repository/rpm/repodata/repomd.xml.asc"; do
  # The armoured signature alone: gpg lists a clearsigned text's packets only up to the text.
  digests=$(sed -n '/^-----BEGIN PGP SIGNATURE-----$/,/^-----END PGP SIGNATURE-----$/p' "$signature" |
    gpg --batch --list-packets 2>/dev/null | sed -n 's/^\tdigest algo \([0-9]*\),.*/\1/p')
  # OpenPGP's numbers: 8, 9 and 10 are SHA-256, SHA-384 and SHA-512.
  [ -n "$digests" ] && ! grep -qvxE '8|9|10' <<<"$digests" ||
    fail "${signature#"$repository"/} has digests '$(echo $digests)', not all SHA-256 or stronger"
done
gpgconf --kill gpg-agent 2>/dev/null || true
rm -rf "$GNUPGHOME"
unset GNUPGHOME
for package in "$repository"/rpm/*.rpm; do
  signatures=$(rpm -qp --qf '%{RSAHEADER:pgpsig}\n%{DSAHEADER:pgpsig}\n%{SIGPGP:pgpsig}\n%{SIGGPG:pgpsig}\n' \
    "$package" 2>/dev/null | grep -vx '(none)' | sed 's/,.*//')
  [ -n "$signatures" ] && ! grep -qvE '/SHA(256|384|512)$' <<<"$signatures" ||
    fail "${package##*/} has signatures '$(echo $signatures)', not all SHA-256 or stronger"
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
