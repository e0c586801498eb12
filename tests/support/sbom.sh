# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the SBOM of cmake/attestation.cmake must say of the program it came
# with, for the package and image tests to source.  Each fault goes to the
# caller's fail.
# - sbom_checksums SBOM PROGRAM: the SBOM's one file is ./usr/bin/greeting,
#   and every checksum it gives that file, and the package's verification
#   code, are those of PROGRAM, the file as shipped (stripped);
# - sbom_claims SBOM LICENSE TREE: every licence field of the package and of
#   its file is LICENSE's SPDX id, its title's first word ("MIT License");
#   and its build tools are the C++ compiler and the assembler that CMake
#   found for build tree TREE, each by its file's name and the version it
#   gives of itself, and nothing else.

# The version a compiler gives of itself: GCC's full one, or Clang's.
compiler_version() {
  "$1" -dumpfullversion 2>/dev/null || "$1" -dumpversion
}

sbom_checksums() {
  local sbom=$1 program=$2 algorithm value sum sha1=''
  jq -e '.predicate.files | length == 1 and .[0].fileName == "./usr/bin/greeting"' "$sbom" >/dev/null ||
    fail "the SBOM's files are $(jq -c '[.predicate.files[].fileName]' "$sbom"), not ./usr/bin/greeting alone"
  while read -r algorithm value; do
    case $algorithm in
      SHA1 | SHA224 | SHA256 | SHA384 | SHA512) sum=$("${algorithm,,}sum" "$program" | cut -d' ' -f1) ;;
      *) fail "the SBOM gives its file a $algorithm checksum, which no check here verifies"; continue ;;
    esac
    [ "$value" = "$sum" ] ||
      fail "the SBOM gives ./usr/bin/greeting the $algorithm $value, not the shipped program's $sum"
    [ "$algorithm" != SHA1 ] || sha1=$sum
  done < <(jq -r '.predicate.files[] | select(.fileName == "./usr/bin/greeting") | .checksums[]
    | "\(.algorithm) \(.checksumValue)"' "$sbom")
  jq -e '[.predicate.files[] | select(.fileName == "./usr/bin/greeting") | .checksums[].algorithm]
    | index("SHA1") and index("SHA256")' "$sbom" >/dev/null ||
    fail "the SBOM does not give ./usr/bin/greeting both a SHA-1 and a SHA-256"
  # The package's one file: the code is the SHA-1 of its SHA-1 in hex.
  if [ -n "$sha1" ]; then
    sum=$(printf %s "$sha1" | sha1sum | cut -d' ' -f1)
    value=$(jq -r '.predicate.packages[] | select(.name == "greeting")
      | .packageVerificationCode.packageVerificationCodeValue' "$sbom")
    [ "$value" = "$sum" ] || fail "the SBOM's package verification code is $value, not the shipped program's $sum"
  fi
}

sbom_claims() {
  local sbom=$1 license=$2 tree=$3 id compiler expected='' found
  id=$(sed -n '1s/ License$//p' "$license")
  [ -n "$id" ] || fail "$license's title names no licence"
  jq -e --arg id "$id" '.predicate | ([.packages[] | select(.name == "greeting")] | length == 1
      and all(.licenseConcluded == $id and .licenseDeclared == $id and .licenseInfoFromFiles == [$id]))
    and (.files | all(.licenseConcluded == $id and .licenseInfoInFiles == [$id]))' "$sbom" >/dev/null ||
    fail "the SBOM's licence fields are $(jq -c '.predicate | [(.packages[] | select(.name == "greeting")
      | {licenseConcluded, licenseDeclared, licenseInfoFromFiles}), (.files[] | {licenseConcluded,
      licenseInfoInFiles})]' "$sbom"), not $id's"

  # The compilers CMake found for the tree, a toolchain file's included, each
  # asked for its own version rather than taking the build's word for it.
  local found_dir
  found_dir=$(find "$tree/CMakeFiles" -maxdepth 1 -name '[0-9]*' -type d | sort -V | tail -n 1)
  for compiler in CXX ASM; do
    compiler=$(sed -n "s/^set(CMAKE_${compiler}_COMPILER \"\(.*\)\")$/\1/p" \
      "$found_dir/CMake${compiler}Compiler.cmake" 2>/dev/null || true)
    [ -x "$compiler" ] || { fail "$tree records no compiler '$compiler'"; continue; }
    expected+="${compiler##*/} $(compiler_version "$compiler")"$'\n'
  done
  expected=$(sort -u <<<"$expected" | sed '/^$/d')
  found=$(jq -r '.predicate | [.relationships[] | select(.relationshipType == "BUILD_TOOL_OF"
    and .relatedSpdxElement == "SPDXRef-File-greeting") | .spdxElementId] as $tools
    | .packages[] | select(.SPDXID as $id | $tools | index($id)) | "\(.name) \(.versionInfo)"' "$sbom" | sort -u)
  [ "$found" = "$expected" ] ||
    fail "the SBOM's build tools are '$(echo $found)', not the build's compilers '$(echo $expected)'"
}
