#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The commands of the front page and of every page under doc/, read as a
# newcomer would run them from the project root, where each page says to
# stand: every block is fenced, and a block of commands (```sh) names only
# presets of the kind it asks for, routes of tools/debian-packages.txt, source
# files that exist and build folders that a configure preset makes.  A build's
# own outputs (packages, checksums) may be named bare only after a cd into a
# build folder on the same line, since the root holds none.  A block that is
# not commands, such as a form to fill in or a program's output, is fenced
# ```text, or with its own language (```ini).  Each -DNAME=VALUE names a
# cache variable of the build tree BUILD_DIR, with a value it takes (a
# machine of the table, a boolean, one of its listed strings), and each
# --target a target that tree has.  The pages' links must lead to
# files too, from the page's folder.  Every package's or image's name, in the
# commands and the prose alike, carries the project's version.  Last, the
# front page's removal, run on an install of PRODUCT_DIR into a folder of its
# own, must leave nothing of the project's there.
# Usage: readme_commands.sh SOURCE_DIR BUILD_DIR PRODUCT_DIR CMAKE CTEST VERSION "MACHINE..." PAGE...
set -euo pipefail
source=$1 build=$2 product=$3 cmake=$4 ctest=$5 version=$6 machines=" $7 "
shift 7
status=0 page=
fail() { echo "FAIL: ${page#"$source"/}: $*"; status=1; }

# The presets of each kind, as CMake itself lists them.
presets() { (cd "$source" && "$@") | sed -n 's/^  *"\([^"]*\)".*/\1/p'; }
declare -A known=()
for name in $(presets "$cmake" --list-presets=configure); do known[configure:$name]=1; done
for name in $(presets "$cmake" --build --list-presets); do known[build:$name]=1; done
for name in $(presets "$ctest" --list-presets); do known[test:$name]=1; done
for name in $(presets "$cmake" --workflow --list-presets); do known[workflow:$name]=1; done
[ ${#known[@]} -gt 0 ] || fail "CMake lists no presets in $source"
routes=" $(awk '!/^#/ && NF {print $1}' "$source/tools/debian-packages.txt" | sort -u | tr '\n' ' ') "

# The build tree's cache variables, with each one's type and listed values.
declare -A cache_type=() cache_strings=()
while IFS= read -r line; do
  [[ $line =~ ^([A-Za-z0-9_.+-]+):([A-Z]+)=(.*)$ ]] || continue
  case ${BASH_REMATCH[1]} in
    *-STRINGS) cache_strings[${BASH_REMATCH[1]%-STRINGS}]=";${BASH_REMATCH[3]};" ;;
    *) [ "${BASH_REMATCH[2]}" = INTERNAL ] || cache_type[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]} ;;
  esac
done <"$build/CMakeCache.txt"
[ ${#cache_type[@]} -gt 0 ] || fail "$build/CMakeCache.txt holds no cache variable"
# Its targets, as its own build tool lists them.
declare -A targets=()
if grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
  names=$("$cmake" --build "$build" -- -t targets all | sed -n 's/^\([A-Za-z0-9_.+-]*\): .*/\1/p')
else
  names=$("$cmake" --build "$build" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_.+-]*\).*/\1/p')
fi
for name in $names; do targets[$name]=1; done
[ -n "${targets[all]:-}" ] || fail "the build tool lists no target all in $build"

# check_define LINE_NUMBER NAME[:TYPE]=VALUE: a cache variable, and a value it takes.
check_define() {
  local start=$1 name=${2%%=*} value=${2#*=}
  name=${name%%:*} value=${value%\"} value=${value#\"}
  [[ $2 == *=* ]] || { fail "line $start: -D$2 gives no value"; return; }
  if [ -z "${cache_type[$name]:-}" ]; then
    fail "line $start: -D$name is not a cache variable of the build"
  elif [ "$name" = GREETING_MACHINE ]; then
    [[ $machines == *" $value "* ]] || fail "line $start: -D$name=$value is not a machine of cmake/machines.cmake"
  elif [ "${cache_type[$name]}" = BOOL ]; then
    [[ ${value^^} =~ ^(ON|OFF|TRUE|FALSE|YES|NO|Y|N|0|1)$ ]] || fail "line $start: -D$name=$value is not a boolean"
  elif [ -n "${cache_strings[$name]:-}" ]; then
    [[ ${cache_strings[$name]} == *";$value;"* ]] ||
      fail "line $start: -D$name=$value is none of ${cache_strings[$name]//;/ }"
  fi
}

# A block's commands, one a line, continuation lines joined.
blocks=0
declare -A made=()
check_block() {  # check_block LINE_NUMBER: the block in $block
  local start=$1 line words word i kind command in_build wants
  blocks=$((blocks + 1))
  while IFS= read -r line; do
    # A cd holds for its own line: the page's blocks cd in a subshell, so
    # that each block runs from the root.
    in_build=
    # Split at the shell's separators so that each command starts a list.
    line=${line%%' #'*}
    line=${line//&&/ ; }
    line=${line//||/ ; }
    line=${line//|/ ; }
    line=${line//(/ }
    line=${line//)/ }
    # --preset=NAME names a preset as --preset NAME does.
    line=${line//--preset=/--preset }
    read -r -a words <<<"$line"
    # Pasted, such a line runs as a command of its own.
    [[ ${words[0]:-} != -* ]] ||
      fail "line $start: a line starts with ${words[0]}, continuing the one before without a \\"
    command= kind= wants=
    for ((i = 0; i < ${#words[@]}; i++)); do
      word=${words[$i]}
      if [ "$word" = ";" ]; then unchecked; command= kind= wants=; continue; fi
      if [ -z "$command" ]; then
        check_word "$start" "$word" "$in_build"
        command=${word##*/}
        # Without a package, a linter prints its usage or checks nothing.
        case $command in lintian) wants=deb ;; rpmlint) wants=rpm ;; esac
        # What runs the command is not the command: sudo dpkg, bash tools/...
        case $command in sudo | bash) command=; continue ;; esac
        if [ "$command" = cd ] && [ $((i + 1)) -lt ${#words[@]} ]; then
          case ${words[$((i + 1))]} in build/*) in_build=1 ;; esac
        fi
        if [ "$command" = install-packages ]; then
          for ((i = i + 1; i < ${#words[@]}; i++)); do
            [[ ${words[$i]} =~ ^[a-z]+$ ]] || { i=$((i - 1)); break; }
            [[ $routes == *" ${words[$i]} "* ]] ||
              fail "line $start: route ${words[$i]} is not in tools/debian-packages.txt"
          done
        fi
        continue
      fi
      case $word in
        # Values that are not paths; a folder of one's own choosing is made here.
        --platform | --override-arch) i=$((i + 1)); continue ;;
        -B) made[${words[$((i + 1))]:-}]=1 ;;
      esac
      case $command:$word in
        cmake:-D) i=$((i + 1)); check_define "$start" "${words[$i]:-}"; continue ;;
        cmake:-D*) check_define "$start" "${word#-D}"; continue ;;
        cmake:--target)
          i=$((i + 1))
          [ -n "${targets[${words[$i]:-}]:-}" ] || fail "line $start: the build has no target ${words[$i]:-}"
          continue
          ;;
        cmake:--build) kind=build ;;
        cmake:--workflow) kind=workflow ;;
        cmake:--preset | ctest:--preset)
          if [ "$command" = ctest ]; then kind=test; fi
          i=$((i + 1))
          [ -n "${known[${kind:-configure}:${words[$i]:-}]:-}" ] ||
            fail "line $start: no ${kind:-configure} preset ${words[$i]:-}"
          ;;
      esac
      [[ -z $wants || $word != *.$wants ]] || wants=
      check_word "$start" "$word" "$in_build"
    done
    unchecked
  done < <(sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}' <<<"$block")
}
unchecked() { [ -z "$wants" ] || fail "line $start: $command names no .$wants to check"; }
check_word() {  # check_word LINE_NUMBER WORD IN_BUILD
  local start=$1 word=$2 in_build=$3 path folder
  word=${word#*=}                      # --prefix=/x, GREETING_X=y
  word=${word#<}
  word=${word%\"} word=${word#\"}
  case $word in
    -* | *'$'* | *://* | '') return ;;
  esac
  # A transport's name in front (oci-archive:) and a tag behind (:1.1.0);
  # only the transports that are files name a path.
  path=$word
  if [[ $word =~ ^([a-z-]+):(.*)$ ]]; then
    case ${BASH_REMATCH[1]} in
      oci-archive | oci | dir) path=${BASH_REMATCH[2]} ;;
      *) return ;;
    esac
  fi
  path=${path%%:*}
  # A registry's name in front (registry.example.org/greeting) names no file.
  [[ ! $path =~ ^[a-z0-9-]+(\.[a-z0-9-]+)*\.[a-z]+/ ]] || return 0
  [ -z "${made[$path]:-}" ] || return 0
  case $path in
    /* | ~*) return ;;
    build/*)
      folder=${path#build/}
      folder=${folder%%/*}
      # build/kernels is where the kernel tests leave the kernels they fetch.
      [ -n "${known[configure:$folder]:-}" ] || [ -n "${made[build/$folder]:-}" ] || [ "$folder" = kernels ] ||
        fail "line $start: no configure preset makes build/$folder"
      ;;
    *.cmake)
      # CPack's configurations are written into a build folder.
      [ -n "$in_build" ] || [ -e "$source/$path" ] || fail "line $start: $path is not in the project root"
      ;;
    */*)
      # A pattern must match a file of the source.
      compgen -G "$source/$path" >/dev/null || fail "line $start: $path does not exist"
      ;;
    *.deb | *.rpm | *.sha256 | *.tar.gz | *.oci.tar)
      [ -n "$in_build" ] || fail "line $start: $path is named from the project root, which holds none"
      ;;
  esac
}

check_page() {  # check_page PAGE
  local number=0 start=0 fenced= block= previous= line link kind=
  blocks=0 made=()
  while IFS= read -r line; do
    number=$((number + 1))
    if [[ $line == '```'* ]]; then
      if [ -n "$fenced" ]; then
        [ "$kind" != sh ] || check_block "$start"
        fenced= block=
      else
        fenced=1 start=$number block= kind=${line#'```'}
        [ -n "$kind" ] ||
          fail "line $number: a block fenced bare; fence commands as sh, anything else as text or its language"
      fi
    elif [ -n "$fenced" ]; then
      block+=$line$'\n'
    elif [[ $line == '    '* && -z $previous ]]; then
      fail "line $number: an indented block; fence it so that it is checked"
    fi
    [ -n "$fenced" ] || previous=${line//[[:space:]]/}
  done <"$page"
  [ -z "$fenced" ] || fail "line $start: a fenced block is never closed"

  # Links to the project's own files: [text](path), outside any address.
  while read -r link; do
    link=${link%%#*}
    [ -z "$link" ] || [ -e "$(dirname "$page")/$link" ] || fail "a link leads to $link, which does not exist"
  done < <(grep -o '\]([^)]*)' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:')
}

# The version in a file's or an image's name: greeting_1.1.0_amd64.deb,
# greeting-1.1.0.oci.tar, greeting:1.1.0.
versions=0
check_versions() {
  local line name
  while IFS=: read -r line name; do
    versions=$((versions + 1))
    [ "${name#greeting?}" = "$version" ] || fail "line $line: $name is not the version $version"
  done < <(grep -noE 'greeting[-_:][0-9]+(\.[0-9]+)*' "$page")
}

# The front page's removal, its block that removes files under /usr/local,
# run on an install into a folder laid out as base-files lays out Debian's
# /usr/local: nothing of the project's may be left, and Debian's own folders
# must stay.
check_removal() {
  local prefix=/usr/local skeleton=(bin etc games include lib man sbin share share/man src)
  local block root word words left folder installed
  block=$(awk -v rm="^rm -f $prefix/" '/^```/ { if (on && keep) exit; on = !on; keep = 0; text = ""; next }
    on { text = text $0 "\n"; if ($0 ~ rm) keep = 1 } END { if (keep) printf "%s", text }' "$page")
  [ -n "$block" ] || { fail "no block removes the install from $prefix"; return; }
  root=$(mktemp -d)
  for folder in "${skeleton[@]}"; do mkdir -p "$root$prefix/$folder"; done
  if ! timeout 120 "$cmake" --install "$product" --strip --prefix "$root$prefix" >"$root.log" 2>&1; then
    cat "$root.log"
    fail "$product does not install"
  fi
  installed=$(find "$root$prefix" -type f | wc -l)
  [ "$installed" -gt 0 ] || fail "the install into $root$prefix put no file there"
  block=${block//"$prefix"/"$root$prefix"}
  # Run as root, a path outside the folder would remove the machine's own files.
  read -r -a words <<<"${block//$'\n'/ }"
  for word in "${words[@]}"; do
    [[ $word != /* || $word == "$root$prefix"/* ]] || { fail "the removal names $word, outside $prefix"; return; }
  done
  (cd "$root" && bash -e -c "$block") >"$root.log" 2>&1 || { cat "$root.log"; fail "the removal fails"; }
  left=$(cd "$root$prefix" && find . -mindepth 1 | sed 's|^\./||' | grep -vxF -f <(printf '%s\n' "${skeleton[@]}") || true)
  [ -z "$left" ] || fail "the removal leaves $(echo $left) in $prefix"
  for folder in "${skeleton[@]}"; do
    [ -d "$root$prefix/$folder" ] || fail "the removal takes $prefix/$folder, a folder of Debian's own"
  done
  rm -rf "$root" "$root.log"
  [ $status -ne 0 ] || echo "the front page's removal leaves none of the $installed files it installed"
}

[ $# -gt 0 ] || fail "no page given"
total=0
for page in "$@"; do
  check_page
  check_versions
  total=$((total + blocks))
done
page=$1
check_removal
page=
[ $total -gt 0 ] || fail "no command block on any page"
[ $versions -gt 0 ] || fail "no package or image is named with its version on any page"
[ $status -eq 0 ] && echo "$# pages, $total command blocks: every preset, route, file and link is there; $versions names carry $version"
exit $status
