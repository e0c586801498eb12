#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The front page's routes as a user who is not root but has sudo, in a copy
# of the source of that user's own: the first command builds and runs the
# program; install-packages hands an install to sudo with its routes; the
# second command's configure lists each test that needs root as skipping,
# and those tests report Skipped with their reasons; and nothing in the copy
# is left owned by anyone else, so the user's own git clean and rm -rf
# work.  The sudo is a stand-in that records what it is asked and installs
# nothing: this machine already has the routes, and a real install is the
# fresh root's test.  The rest of the second command's suite, which needs
# no root, runs in the run that holds this test, and not again here.
# Usage: user_route.sh SOURCE_DIR
set -euo pipefail
source=$1
user=65534
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
home=$work/home
clone=$home/greeting
mkdir -p "$home" "$work/sudo" "$work/apt"
# The user must reach the stand-ins whatever the umask the test runs under.
chmod 0755 "$work/sudo" "$work/apt"
chown "$user:$user" "$home"
status=0

# The stand-ins: sudo records its arguments; dpkg-query, for one step alone,
# calls every package missing, so that install-packages turns to sudo.
printf '#!/bin/sh\necho "$*" >>%s/sudo.log\n' "$work" >"$work/sudo/sudo"
printf '#!/bin/sh\necho not-installed\n' >"$work/apt/dpkg-query"
chmod 0755 "$work/sudo/sudo" "$work/apt/dpkg-query"
touch "$work/sudo.log"
chmod 0666 "$work/sudo.log"
# as_user COMMAND: COMMAND as the user, from the copy, in a clean environment,
# within a deadline (seconds in $deadline) that a loop or a hang runs into.
as_user() {
  (cd "$clone" && timeout "${deadline:-600}" setpriv --reuid=$user --regid=$user --clear-groups --inh-caps=-all \
    env -i HOME="$home" PATH="${extra_path:-}$work/sudo:$PATH" LANG=C.UTF-8 CMAKE_BUILD_PARALLEL_LEVEL=4 \
    GIT_AUTHOR_NAME=user GIT_AUTHOR_EMAIL=user@localhost GIT_COMMITTER_NAME=user GIT_COMMITTER_EMAIL=user@localhost \
    bash -c "$1")
}

# The user's copy: the source's files as they stand, changes included,
# committed by the user to a repository of their own.
mkdir "$clone"
chown "$user:$user" "$clone"
git -C "$source" -c safe.directory="$source" ls-files -z --cached --others --exclude-standard |
  tar -C "$source" --null -T - -c | as_user 'tar -x && git init -q && git add -A && git commit -qm copy'

# The first command, as the front page gives it.
first=$(grep -m1 '^bash tools/install-packages build && ' "$clone/README.md")
if ! as_user "$first" >"$work/first.log" 2>&1; then
  tail -20 "$work/first.log"
  echo "FAIL: as a user, the front page's first command failed: $first"
  status=1
elif [ "$(tail -c 13 "$work/first.log")" != "Hello World!" ]; then
  tail -3 "$work/first.log"
  echo "FAIL: as a user, the front page's first command did not end by writing Hello World!"
  status=1
fi

# install-packages, where a package is missing, hands the install to sudo:
# itself again, by bash, with the routes it was given.
if ! extra_path=$work/apt: deadline=120 as_user 'bash tools/install-packages build test image' >"$work/sudo-run.log" 2>&1; then
  tail -5 "$work/sudo-run.log"
  echo "FAIL: install-packages as a user failed, or ran past two minutes, where sudo succeeded"
  status=1
fi
if [ "$(cat "$work/sudo.log")" != "bash tools/install-packages build test image" ]; then
  echo "FAIL: install-packages as a user asked sudo for \"$(cat "$work/sudo.log")\", not for itself with its routes"
  status=1
fi

# The second command: its routes are here, so install-packages asks no sudo;
# its configure and build, and the tests that need root, as the user.
second=$(grep -m1 '^bash tools/install-packages build test image && ' "$clone/README.md")
preset=${second##* }
: >"$work/sudo.log"
if ! as_user "${second%% && *} && cmake --preset $preset && cmake --build --preset $preset" >"$work/second.log" 2>&1; then
  tail -20 "$work/second.log"
  echo "FAIL: as a user, the second command's install, configure and build failed"
  status=1
fi
# Where the machine lacks a package, the stand-in sudo installs nothing and
# the build goes on without it; where it lacks none, sudo is not asked.
if [ -s "$work/sudo.log" ]; then
  wanted=$(sed -n 's/^install-packages: installing //p' "$work/second.log")
  installed=$(dpkg-query -W -f='${db:Status-Status}\n' $wanted 2>/dev/null | grep -cx installed) || true
  if [ -n "$wanted" ] && [ "$installed" -lt "$(wc -w <<<"$wanted")" ]; then
    echo "this machine lacks some of: $wanted"
  else
    echo "FAIL: with its routes installed, install-packages asked sudo for: $(cat "$work/sudo.log")"
    status=1
  fi
fi
root_tests=$(as_user "ctest --preset $preset -N -V" | sed -n 's/^[0-9]*: Test command: .*requires\.sh" "\([^"]*\)" .* "--root" .*/\1/p')
if [ -z "$root_tests" ]; then
  echo "FAIL: the configured tree has no test that needs root, so none is tried as a user"
  status=1
else
  as_user "ctest --preset $preset -FA '.*' -R '^($(echo $root_tests | tr ' ' '|'))\$'" >"$work/ctest.log" 2>&1 || {
    cat "$work/ctest.log"
    echo "FAIL: as a user, the tests that need root did not all skip"
    status=1
  }
  for test in $root_tests; do
    grep -qE "^-- +$test: " "$work/second.log" ||
      { echo "FAIL: the configure as a user does not list $test as skipping"; status=1; }
    grep -qE "^ *[0-9]+/[0-9]+ Test +#[0-9]+: $test \.+\*+Skipped" "$work/ctest.log" ||
      { echo "FAIL: as a user, $test is not reported Skipped"; status=1; }
    grep -qE "^ *$test: .*root" "$work/ctest.log" ||
      { echo "FAIL: as a user, $test's skip gives no reason"; status=1; }
  done
fi

# Nothing the routes made is another user's, and the user's own cleaning
# leaves the copy as committed.
others=$(find "$clone" ! -user "$user" -printf '%u %p\n' | head -5)
[ -z "$others" ] || { printf 'FAIL: in the user'"'"'s copy, files of another user:\n%s\n' "$others"; status=1; }
if ! as_user 'rm -rf build && git clean -fdxq && test -z "$(git status --porcelain)"' >"$work/clean.log" 2>&1; then
  cat "$work/clean.log"
  echo "FAIL: as the user, rm -rf build and git clean did not leave the copy clean"
  status=1
fi
[ "$status" -ne 0 ] || echo "as a user with sudo: the program built and ran, $(echo $root_tests | wc -w) tests that need root reported Skipped with reasons, nothing left owned by another user"
exit "$status"
