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
# ```text, or with its own language (```ini).  The pages' links must lead to
# files too, from the page's folder.
# Usage: readme_commands.sh SOURCE_DIR CMAKE CTEST PAGE...
set -euo pipefail
source=$1 cmake=$2 ctest=$3
shift 3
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

[ $# -gt 0 ] || fail "no page given"
total=0
for page in "$@"; do
  check_page
  total=$((total + blocks))
done
[ $total -gt 0 ] || fail "no command block on any page"
[ $status -eq 0 ] && echo "$# pages, $total command blocks: every preset, route, file and link is there"
exit $status
