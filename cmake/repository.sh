#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the signed package repositories from every machine's packages, into
# OUT: apt/, a suite "stable" with its Release signed twice (InRelease and
# Release.gpg) over one Packages index for each machine; rpm/, every .rpm
# signed by rpmsign, with repodata/repomd.xml signed beside it
# (repomd.xml.asc); and the public key, binary (greeting-archive-keyring.gpg,
# for apt's signed-by) and armoured (greeting-archive-keyring.asc, for dnf's
# gpgkey).  KEY is a key id of the builder's keyring (GNUPGHOME) or a file
# holding the secret key, which is read into a keyring of OUT's own.
# Every time in the output is EPOCH, or the key's creation time where the
# key is newer: gpg refuses to sign before its key existed.  So one key and
# one source give the same bytes, for keys whose signatures are themselves
# deterministic (RSA, EdDSA).
# Usage: repository.sh OUT EPOCH KEY PACKAGE...
set -euo pipefail
out=$1 epoch=$2 key=$3
shift 3
for tool in gpg apt-ftparchive dpkg-deb rpm rpmsign createrepo_c; do
  command -v $tool >/dev/null || { echo "repository.sh: $tool not found" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"

if [ -f "$key" ]; then
  export GNUPGHOME=$out/gnupg
  mkdir -m 700 "$GNUPGHOME"
  # The secret key leaves the output, and its agent ends, however this ends.
  trap 'gpgconf --kill gpg-agent; rm -rf "$GNUPGHOME"' EXIT
  gpg --batch --quiet --import "$key"
  key=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" {print $10; exit}')
  [ -n "$key" ] || { echo "repository.sh: no secret key in $3" >&2; exit 1; }
fi
# The key's fingerprint, and its newest creation time of primary and subkeys.
listing=$(gpg --batch --no-auto-check-trustdb --with-colons --list-secret-keys "$key") ||
  { echo "repository.sh: no secret key $key" >&2; exit 1; }
fingerprint=$(awk -F: '$1 == "fpr" {print $10; exit}' <<<"$listing")
created=$(awk -F: '$1 == "sec" || $1 == "ssb" {print $6}' <<<"$listing" | sort -n | tail -1)
time=$epoch
[ "$created" -le "$epoch" ] || time=$created
# apt and dnf check a signature's key against their own clock, so a key that
# is revoked, or expired now or at the signatures' time, would make
# repositories that no user accepts: the signer is the newest signing key,
# primary or subkey, that is none of these, and without one nothing is made.
now=$(date +%s)
when() { if [ "$1" = 0 ]; then echo never; else date -u -d "@$1" +%Y-%m-%dT%H:%M:%SZ; fi; }
unusable() { # FINGERPRINT VALIDITY EXPIRY: why it may not sign, if it may not
  if [ "$2" = r ]; then echo "key $1 (expiry $(when "$3")) is revoked"
  elif [ "$2" = e ] || { [ "$3" != 0 ] && [ "$3" -le "$now" ]; }; then echo "key $1 expired on $(when "$3")"
  elif [ "$3" != 0 ] && [ "$3" -le "$time" ]; then
    echo "key $1 expires on $(when "$3"), before the signatures' time $(when "$time")"
  fi
}
# One line a key: KIND FINGERPRINT VALIDITY EXPIRY CREATED CAPABILITIES.
keys=$(awk -F: '$1 == "sec" || $1 == "ssb" {kind = $1; key = $2 " " ($7 == "" ? 0 : $7) " " $6 " " $12}
  $1 == "fpr" && kind {print kind, $10, key; kind = ""}' <<<"$listing")
read -r _ _ validity expiry _ <<<"$keys"
why=$(unusable "$fingerprint" "$validity" "$expiry")
signer=
if [ -z "$why" ]; then
  while read -r _ candidate validity expiry _ capabilities; do
    [[ $capabilities == *s* ]] || continue
    reason=$(unusable "$candidate" "$validity" "$expiry")
    [ -n "$reason" ] || { signer=$candidate; break; }
    [ -n "$why" ] || why=$reason
  done < <(sort -k5,5nr <<<"$keys")
  [ -n "$signer" ] || why=${why:-"key $fingerprint has no key that signs"}
fi
[ -n "$signer" ] || { echo "repository.sh: refusing to sign: $why" >&2; exit 1; }
# The trailing ! stops gpg's clock there, so that no signature carries the
# build's own time.
sign() {
  gpg --batch --yes --quiet --faked-system-time "$time!" --digest-algo SHA512 \
    --local-user "$signer!" "$@" 2> >(grep -v 'faked system time' >&2)
}

debs=() rpms=()
for package in "$@"; do
  case $package in
    *.deb) debs+=("$package") ;;
    *.rpm) rpms+=("$package") ;;
    *) echo "repository.sh: $package is neither a .deb nor an .rpm" >&2; exit 1 ;;
  esac
done

# apt: pool/ holds the packages; each machine's index lists its own.
apt=$out/apt suite=$out/apt/dists/stable
mkdir -p "$apt/pool/main/g/greeting"
architectures=()
for deb in "${debs[@]}"; do
  cp "$deb" "$apt/pool/main/g/greeting/"
  architectures+=("$(dpkg-deb -f "$deb" Architecture)")
done
mapfile -t architectures < <(printf '%s\n' "${architectures[@]}" | sort -u)
for architecture in "${architectures[@]}"; do
  mkdir -p "$suite/main/binary-$architecture"
  (cd "$apt" && apt-ftparchive --arch "$architecture" packages pool) \
    >"$suite/main/binary-$architecture/Packages"
done
# Release is written outside the suite, which apt-ftparchive would otherwise
# list in itself.
(cd "$suite" && apt-ftparchive \
  -o APT::FTPArchive::Release::Origin=greeting -o APT::FTPArchive::Release::Label=greeting \
  -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable \
  -o APT::FTPArchive::Release::Components=main \
  -o "APT::FTPArchive::Release::Architectures=${architectures[*]}" \
  -o "APT::FTPArchive::Release::Date=$(LC_ALL=C date -u -R -d "@$epoch")" \
  release .) >"$out/Release"
mv "$out/Release" "$suite/Release"
sign --clearsign -o "$suite/InRelease" "$suite/Release"
sign --armor --detach-sign -o "$suite/Release.gpg" "$suite/Release"

# dnf: one folder of every machine's packages, each signed; createrepo_c
# records each file's time, which is the package time.
mkdir -p "$out/rpm"
for package in "${rpms[@]}"; do
  cp "$package" "$out/rpm/"
  rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_name $signer!" \
    --define "_gpg_sign_cmd_extra_args --batch --faked-system-time $time! --digest-algo sha512" \
    "$out/rpm/$(basename "$package")" 2>&1 >/dev/null | { grep -v 'faked system time\|GPG_TTY' || true; } >&2
done
touch -d "@$epoch" "$out"/rpm/*.rpm
createrepo_c --quiet --no-database --revision "$epoch" --set-timestamp-to-revision --workers 1 \
  "$out/rpm"
sign --armor --detach-sign -o "$out/rpm/repodata/repomd.xml.asc" "$out/rpm/repodata/repomd.xml"

gpg --batch --export --export-options export-minimal "$fingerprint" >"$out/greeting-archive-keyring.gpg"
gpg --batch --armor --export --export-options export-minimal "$fingerprint" \
  >"$out/greeting-archive-keyring.asc"
echo "Repositories of ${architectures[*]} in $out, signed by $fingerprint"
