#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# apt, in fresh roots of its own, installs greeting from the signed
# repository through the sources line that PAGE gives users, with only the
# address and the key's place put in; runs it there and removes it; and
# refuses, in its own words, the same repository re-signed by another key, a
# package changed after signing, and an index changed after signing.
# Usage: apt_install.sh REPOSITORY OTHER_KEY PAGE
# REPOSITORY is what the repositories target made; OTHER_KEY a secret key
# file that is not the repository's; PAGE the document that says how to add
# the repository.
set -euo pipefail
repository=$(realpath "$1") other=$2 page=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The page's line, as a user pastes it: where it publishes the folder and
# installs the key, the copy under test stands.
site=https://greeting.example.org keyring=/etc/apt/keyrings/greeting-archive-keyring.gpg
mapfile -t lines < <(grep -o "\"deb \[[^\"]*\] $site/[^\"]*\"" "$page" | tr -d '"')
[ ${#lines[@]} -eq 1 ] || { echo "FAIL: $page gives ${#lines[@]} sources lines for $site, not one"; exit 1; }
[[ ${lines[0]} == *"signed-by=$keyring"* ]] ||
  { echo "FAIL: $page's sources line does not name the key it installs, $keyring: ${lines[0]}"; exit 1; }

# apt reads its configuration before any -o, so the root is named in a file
# of its own: the host's hooks and sources stay out.
apt_in() {
  local root=$1
  shift
  cat >"$root.conf" <<CONF
Dir "$root/";
APT::Sandbox::User "root";
DPkg::Options { "--root=$root"; "--admindir=$root/var/lib/dpkg"; };
CONF
  APT_CONFIG=$root.conf timeout 120 apt-get -q -y "$@"
}
# A fresh root with nothing but apt's and dpkg's empty state, whose one
# source is the page's line for the repository published at FOLDER.
fresh_root() {
  local root=$1 folder=$2 line
  mkdir -p "$root"/etc/apt/{apt.conf.d,preferences.d,sources.list.d,trusted.gpg.d} \
    "$root"/var/lib/dpkg/{info,updates,triggers} "$root"/var/lib/apt/lists/partial \
    "$root"/var/cache/apt/archives/partial "$root"/var/log/apt
  touch "$root/var/lib/dpkg/status"
  line=${lines[0]//"$keyring"/"$folder/${keyring##*/}"}
  echo "${line//"$site"/"file:$folder"}" >"$root/etc/apt/sources.list"
}

# The repository as it was made.
root=$work/good
fresh_root "$root" "$repository"
if apt_in "$root" update >"$work/log" 2>&1 && apt_in "$root" install greeting >>"$work/log" 2>&1; then
  run=0
  chroot "$root" /usr/bin/greeting >"$work/out" 2>"$work/err" </dev/null || run=$?
  [ "$run" -eq 0 ] || fail "the installed program exited with $run"
  printf 'Hello World!\n' | cmp -s - "$work/err" || fail "the installed program wrote $(od -An -c "$work/err")"
  [ ! -s "$work/out" ] || fail "the installed program wrote to standard output"
  apt_in "$root" remove greeting >>"$work/log" 2>&1 || { cat "$work/log"; fail "apt did not remove greeting"; }
  [ ! -e "$root/usr/bin/greeting" ] || fail "removing greeting left /usr/bin/greeting"
else
  cat "$work/log"
  fail "apt did not install greeting from its repository"
fi

# The faults, each in a copy of the repository: how to make it, and what
# apt must say.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --import "$other"
other_id=$(gpg --batch --no-auto-check-trustdb --with-colons --list-keys | awk -F: '$1 == "pub" {print $5; exit}')
resign() {
  local suite=$1/dists/stable
  gpg --batch --yes --quiet --clearsign -o "$suite/InRelease" "$suite/Release"
  gpg --batch --yes --quiet --armor --detach-sign -o "$suite/Release.gpg" "$suite/Release"
}
# One byte changed in place, so that only the checksums can tell.
flip() {
  local file=$1 offset
  offset=$(($(stat -c %s "$file") - 100))
  printf '\x5a' | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
another_key() { resign "$1"; }
package_changed() { flip "$1"/pool/main/g/greeting/greeting_*_"$(dpkg --print-architecture)".deb; }
index_changed() { sed -i 's/^Section: utils$/Section: utilz/' "$1/dists/stable/main/binary-$(dpkg --print-architecture)/Packages"; }
while read -r fault message; do
  copy=$work/$fault-repository
  mkdir "$copy"
  cp -a "$repository/apt" "$repository/greeting-archive-keyring.gpg" "$copy"
  $fault "$copy/apt"
  ! diff -rq "$repository/apt" "$copy/apt" >/dev/null || fail "$fault: the copy is unchanged"
  root=$work/$fault
  fresh_root "$root" "$copy"
  if apt_in "$root" update >"$work/log" 2>&1 && apt_in "$root" install greeting >>"$work/log" 2>&1; then
    fail "$fault: apt installed greeting"
  fi
  grep -E -q "$message" "$work/log" || { cat "$work/log"; fail "$fault: apt did not say: $message"; }
  [ ! -e "$root/usr/bin/greeting" ] || fail "$fault: /usr/bin/greeting was installed"
  [ $status -ne 0 ] || echo "$fault: refused ($(grep -E -o -m1 "$message" "$work/log"))"
done <<TABLE
another_key NO_PUBKEY $other_id
package_changed Hash Sum mismatch
index_changed Hash Sum mismatch
TABLE
gpgconf --kill gpg-agent
[ $status -eq 0 ] && echo "apt: installed, ran and removed greeting; refused each fault"
exit $status
