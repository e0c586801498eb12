#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the .rpm from the build into a scratch folder and checks it as an RPM
# distribution would: rpmlint finds nothing beyond what the tree's rpmlintrc
# suppresses (a warning fails as an error does), and the header and the file
# list are what a packager expects.  The .rpm is made alone, as where no
# other generator runs before it, and without the builder's
# SOURCE_DATE_EPOCH: its build time must still be the package time the
# build's configuration fixed (NEWS's newest entry, unless the builder set
# one), never the clock's.
# Usage: rpm_package.sh CPACK BUILD_DIR RPMLINTRC VERSION RPM_ARCH
set -euo pipefail
cpack=$1 build=$2 rpmlintrc=$3 version=$4 arch=$5
unset SOURCE_DATE_EPOCH
for tool in rpmbuild rpm rpmlint; do
  command -v $tool >/dev/null || { echo "skipped: $tool not found"; exit 77; }
done
epoch=$(sed -n 's/^set(CPACK_GREETING_EPOCH "\([0-9]*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$epoch" ] || { echo "FAIL: $build/CPackConfig.cmake fixes no package time"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && timeout 120 "$cpack" -G RPM -B "$work") >"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
status=0
fail() { echo "FAIL: $*"; status=1; }
# The machine table's name must be one rpm itself knows, not Debian's.
grep -qE "^arch_canon:[[:space:]]+$arch:" "$(rpm --eval '%{_rpmconfigdir}')/rpmrc" ||
  fail "rpm knows no machine named $arch"
package=$work/greeting-$version-1.$arch.rpm
[ -f "$package" ] || { ls "$work"; echo "FAIL: no $(basename "$package")"; exit 1; }

echo "rpmlint on $(basename "$package")"
found=0
timeout 300 rpmlint --strict -r "$rpmlintrc" "$package" >"$work/findings" 2>&1 || found=$?
cat "$work/findings"
grep -q ' 0 errors, 0 warnings' "$work/findings" && [ "$found" -eq 0 ] ||
  fail "rpmlint has findings (status $found)"

# Header fields: tag, then the value it must have.  The build host would
# differ between machines, which two builds here cannot show.
while read -r tag expected; do
  actual=$(rpm -qp --qf "%{$tag}" "$package" 2>/dev/null)
  [ "$actual" = "$expected" ] || fail "$tag is '$actual', not '$expected'"
done <<TABLE
NAME greeting
VERSION $version
RELEASE 1
ARCH $arch
LICENSE MIT
PREFIXES (none)
BUILDHOST reproducible
BUILDTIME $epoch
TABLE
for tag in SUMMARY DESCRIPTION URL PACKAGER; do
  actual=$(rpm -qp --qf "%{$tag}" "$package" 2>/dev/null)
  case $actual in "" | "(none)" | unknown | *CPack*) fail "$tag is '$actual'" ;; esac
done
[ "$(rpm -qp --qf '%{CHANGELOGNAME}' "$package" 2>/dev/null)" != "(none)" ] ||
  fail "no changelog"
changelog=$(rpm -qp --changelog "$package" 2>/dev/null)
grep -q CPack <<<"$changelog" && fail "CPack's placeholder changelog"

# Exactly these entries, the license marked as one; every folder it owns is
# its own, none of the system's.
rpm -qp --qf '[%{FILEFLAGS:fflags}|%{FILEMODES:perms}|%{FILENAMES}\n]' "$package" \
  2>/dev/null | sed 's/^|/-|/' | sort -t'|' -k3 >"$work/files"
cat >"$work/expected" <<'LIST'
-|-rwxr-xr-x|/usr/bin/greeting
-|drwxr-xr-x|/usr/share/doc/greeting
d|-rw-r--r--|/usr/share/doc/greeting/changelog.gz
-|drwxr-xr-x|/usr/share/licenses/greeting
l|-rw-r--r--|/usr/share/licenses/greeting/LICENSE
d|-rw-r--r--|/usr/share/man/man1/greeting.1.gz
LIST
diff -u "$work/expected" "$work/files" ||
  fail "the package's files or their flags differ (- expected, + packaged)"
[ $status -eq 0 ] && echo "rpm: clean"
exit $status
