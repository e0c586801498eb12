#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# dnf, in fresh roots of its own and through the .repo file that PAGE gives
# users, with only the address put in, installs greeting from the signed
# repository, runs it there and removes it; and refuses, in its own words,
# the metadata signed by another key, a package signed by another key, and a
# package changed after signing.
# Usage: dnf_install.sh REPOSITORY KEY OTHER_KEY PAGE
# REPOSITORY is what the repositories target made with the secret key file
# KEY; OTHER_KEY is another secret key file; PAGE the document that says how
# to add the repository.
set -euo pipefail
repository=$(realpath "$1") key=$2 other=$3 page=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The page's block that starts with the repository's section, as a user
# pastes it into /etc/yum.repos.d/greeting.repo.
site=https://greeting.example.org
repo=$(awk '/^```/ { if (on) exit; inside = !inside; next } inside && /^\[greeting\]$/ { on = 1 } on' "$page")
[ -n "$repo" ] || { echo "FAIL: $page has no block starting [greeting]"; exit 1; }
[[ $repo == *"$site/"* ]] || { echo "FAIL: $page's [greeting] block names no address under $site"; exit 1; }

# dnf with a configuration, cache and repository list of the root's own.
dnf_in() {
  local root=$1
  shift
  timeout 120 dnf -y -q --config="$root.conf" --installroot="$root" --releasever=1 \
    --setopt=install_weak_deps=0 "$@"
}
fresh_root() {
  local root=$1 folder=$2
  mkdir -p "$root" "$root.repos"
  cat >"$root.conf" <<CONF
[main]
reposdir=$root.repos
cachedir=$root.cache
CONF
  echo "${repo//"$site"/"file://$folder"}" >"$root.repos/greeting.repo"
}

root=$work/good
fresh_root "$root" "$repository"
if dnf_in "$root" install greeting >"$work/log" 2>&1; then
  run=0
  chroot "$root" /usr/bin/greeting >"$work/out" 2>"$work/err" </dev/null || run=$?
  [ "$run" -eq 0 ] || fail "the installed program exited with $run"
  printf 'Hello World!\n' | cmp -s - "$work/err" || fail "the installed program wrote $(od -An -c "$work/err")"
  [ ! -s "$work/out" ] || fail "the installed program wrote to standard output"
  dnf_in "$root" remove greeting >>"$work/log" 2>&1 || { cat "$work/log"; fail "dnf did not remove greeting"; }
  [ ! -e "$root/usr/bin/greeting" ] || fail "removing greeting left /usr/bin/greeting"
else
  cat "$work/log"
  fail "dnf did not install greeting from its repository"
fi

# The faults, each in a copy of the repository: how to make it, and what
# dnf must say.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --import "$key" "$other" 2>/dev/null
mapfile -t keys < <(gpg --batch --no-auto-check-trustdb --with-colons --list-secret-keys | awk -F: '$1 == "fpr" {print $10}')
[ ${#keys[@]} -eq 2 ] || { echo "FAIL: the two keys did not import"; exit 1; }
sign_metadata() {
  gpg --batch --yes --quiet --local-user "$2" --armor --detach-sign \
    -o "$1/repodata/repomd.xml.asc" "$1/repodata/repomd.xml"
}
# One byte changed in place, so that only the checksums can tell.
flip() {
  local file=$1 offset
  offset=$(($(stat -c %s "$file") - 100))
  printf '\x5a' | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
package=greeting-*.$(rpm --eval '%{_arch}').rpm
metadata_by_another_key() { sign_metadata "$1" "${keys[1]}"; }
# The package re-signed by the other key, with metadata that matches it
# signed by the repository's own key: only the package's signature is wrong.
package_by_another_key() {
  rpmsign --resign --define "__gpg $(command -v gpg)" --define "_gpg_name ${keys[1]}" \
    "$1"/$package >/dev/null 2>&1
  createrepo_c --quiet --no-database "$1"
  sign_metadata "$1" "${keys[0]}"
}
package_changed() { flip "$(echo "$1"/$package)"; }
while read -r fault message; do
  copy=$work/$fault-repository
  mkdir "$copy"
  cp -a "$repository/rpm" "$repository/greeting-archive-keyring.asc" "$copy"
  $fault "$copy/rpm"
  ! diff -rq "$repository/rpm" "$copy/rpm" >/dev/null || fail "$fault: the copy is unchanged"
  root=$work/$fault
  fresh_root "$root" "$copy"
  if dnf_in "$root" install greeting >"$work/log" 2>&1; then
    fail "$fault: dnf installed greeting"
  fi
  grep -E -q "$message" "$work/log" || { cat "$work/log"; fail "$fault: dnf did not say: $message"; }
  [ ! -e "$root/usr/bin/greeting" ] || fail "$fault: /usr/bin/greeting was installed"
  [ $status -ne 0 ] || echo "$fault: refused ($(grep -E -o -m1 "$message" "$work/log"))"
done <<TABLE
metadata_by_another_key repomd.xml GPG signature verification error
package_by_another_key GPG check FAILED
package_changed from local repository "greeting" has incorrect checksum
TABLE
gpgconf --kill gpg-agent
[ $status -eq 0 ] && echo "dnf: installed, ran and removed greeting; refused each fault"
exit $status
