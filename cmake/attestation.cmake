# SPDX-License-Identifier: MIT
# Writes the program's SBOM and provenance beside its packages, as in-toto
# statements whose subject is the stripped program, the bytes every package
# and the container image ship:
# - PREFIX.spdx.json, an SPDX 2.3 document: the program file with its SHA-1
#   and SHA-256, the package with its licence, and the compilers (with their
#   versions) as its build tools;
# - PREFIX.provenance.json, a SLSA provenance: the source (a clean git
#   checkout's commit, or SOURCE_SHA256, the source package's checksum), the
#   build type, its parameters and the commands that build the program.
# Neither holds a clock time, a builder's folder or a host name: the one time
# is the packages' fixed time.  Run by CMake in script mode with -D for
# PROGRAM STRIP PREFIX VERSION MACHINE EPOCH SOURCE_DIR SOURCE_SHA256
# BUILD_TYPE BUILDER_ID CXX_NAME CXX_ID CXX_VERSION ASM_NAME ASM_ID
# ASM_VERSION PARAMETERS (a list of NAME=VALUE: the settings that decide the
# program's bytes).
cmake_minimum_required(VERSION 3.25)

# json_string VAR TEXT: TEXT as a JSON string.
function(json_string var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The program as installed with --strip, the packages' way.
set(stripped "${PREFIX}.program")
execute_process(COMMAND "${STRIP}" -o "${stripped}" "${PROGRAM}" COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${stripped}" program_sha256)
file(SHA1 "${stripped}" program_sha1)
file(REMOVE "${stripped}")
string(SHA1 verification "${program_sha1}")
execute_process(COMMAND date -u -d "@${EPOCH}" +%Y-%m-%dT%H:%M:%SZ
  OUTPUT_VARIABLE created OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(file_name "usr/bin/greeting")

# The source: a git commit only from a clean checkout whose top is this
# source folder, since a tree unpacked inside some other repository, or
# with changes, is not that commit.
set(material "")
set(materials_complete false)
find_program(git_program git)
if(git_program)
  execute_process(COMMAND ${git_program} -C "${SOURCE_DIR}" rev-parse --show-toplevel HEAD
    OUTPUT_VARIABLE git_lines OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_failed ERROR_QUIET)
  execute_process(COMMAND ${git_program} -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE git_changes RESULT_VARIABLE git_status_failed ERROR_QUIET)
  string(REPLACE "\n" ";" git_lines "${git_lines}")
  list(LENGTH git_lines git_count)
  if(NOT git_failed AND NOT git_status_failed AND git_count EQUAL 2 AND git_changes STREQUAL "")
    list(GET git_lines 0 top)
    list(GET git_lines 1 commit)
    if(top STREQUAL SOURCE_DIR)
      set(material "{\"uri\": \"git+greeting\", \"digest\": {\"sha1\": \"${commit}\"}}")
      set(materials_complete true)
    endif()
  endif()
endif()
if(material STREQUAL "" AND SOURCE_SHA256 MATCHES "^[0-9a-f]+$")
  set(material "{\"uri\": \"greeting-${VERSION}.tar.gz\", \"digest\": {\"sha256\": \"${SOURCE_SHA256}\"}}")
  set(materials_complete true)
endif()

set(subject "[{\"name\": \"${file_name}\", \"digest\": {\"sha256\": \"${program_sha256}\"}}]")

# The SBOM.  The compilers are build tools of the program, not parts of it.
set(packages "[]")
set(relationships "[{\"spdxElementId\": \"SPDXRef-DOCUMENT\", \"relationshipType\": \"DESCRIBES\", \"relatedSpdxElement\": \"SPDXRef-Package-greeting\"}, {\"spdxElementId\": \"SPDXRef-Package-greeting\", \"relationshipType\": \"CONTAINS\", \"relatedSpdxElement\": \"SPDXRef-File-greeting\"}]")
json_string(description "${DESCRIPTION}")
string(JSON packages SET "${packages}" 0 "{\"SPDXID\": \"SPDXRef-Package-greeting\", \"name\": \"greeting\",
  \"versionInfo\": \"${VERSION}\", \"downloadLocation\": \"NOASSERTION\", \"filesAnalyzed\": true,
  \"packageVerificationCode\": {\"packageVerificationCodeValue\": \"${verification}\"},
  \"licenseConcluded\": \"MIT\", \"licenseDeclared\": \"MIT\", \"licenseInfoFromFiles\": [\"MIT\"],
  \"copyrightText\": \"NOASSERTION\", \"primaryPackagePurpose\": \"APPLICATION\", \"summary\": ${description},
  \"comment\": \"The program contains no third-party code: it is built from this package's own source alone, with its own platform layer in place of a C library, and links no library of any kind.\"}")
set(tools)
foreach(language CXX ASM)
  if("${${language}_NAME}" STREQUAL "" OR "${${language}_NAME}" IN_LIST tools)
    continue()
  endif()
  list(APPEND tools "${${language}_NAME}")
  string(MAKE_C_IDENTIFIER "${${language}_NAME}" id)
  string(REPLACE "_" "-" id "${id}")
  json_string(name "${${language}_NAME}")
  json_string(version "${${language}_VERSION}")
  json_string(comment "The ${${language}_ID} compiler for ${language}.")
  string(JSON count LENGTH "${packages}")
  string(JSON packages SET "${packages}" ${count} "{\"SPDXID\": \"SPDXRef-Package-${id}\", \"name\": ${name},
    \"versionInfo\": ${version}, \"downloadLocation\": \"NOASSERTION\", \"filesAnalyzed\": false,
    \"licenseConcluded\": \"NOASSERTION\", \"licenseDeclared\": \"NOASSERTION\", \"copyrightText\": \"NOASSERTION\",
    \"primaryPackagePurpose\": \"APPLICATION\", \"comment\": ${comment}}")
  string(JSON count LENGTH "${relationships}")
  string(JSON relationships SET "${relationships}" ${count}
    "{\"spdxElementId\": \"SPDXRef-Package-${id}\", \"relationshipType\": \"BUILD_TOOL_OF\", \"relatedSpdxElement\": \"SPDXRef-File-greeting\"}")
endforeach()
set(sbom "{\"_type\": \"https://in-toto.io/Statement/v0.1\", \"predicateType\": \"https://spdx.dev/Document\",
  \"subject\": ${subject}, \"predicate\": {\"spdxVersion\": \"SPDX-2.3\", \"dataLicense\": \"CC0-1.0\",
  \"SPDXID\": \"SPDXRef-DOCUMENT\", \"name\": \"greeting-${VERSION}-${MACHINE}\",
  \"documentNamespace\": \"urn:greeting:spdx:${VERSION}:${MACHINE}:${program_sha256}\",
  \"comment\": \"greeting contains no third-party code; its only build tools are the compilers named here.\",
  \"creationInfo\": {\"created\": \"${created}\", \"creators\": [\"Tool: greeting-${VERSION}-build\"]},
  \"packages\": ${packages},
  \"files\": [{\"SPDXID\": \"SPDXRef-File-greeting\", \"fileName\": \"./${file_name}\", \"fileTypes\": [\"BINARY\"],
    \"checksums\": [{\"algorithm\": \"SHA1\", \"checksumValue\": \"${program_sha1}\"},
      {\"algorithm\": \"SHA256\", \"checksumValue\": \"${program_sha256}\"}],
    \"licenseConcluded\": \"MIT\", \"licenseInfoInFiles\": [\"MIT\"], \"copyrightText\": \"NOASSERTION\"}],
  \"relationships\": ${relationships}}}")

# The provenance.
set(parameters "{}")
foreach(pair IN LISTS PARAMETERS)
  string(REGEX MATCH "^([^=]*)=(.*)$" _ "${pair}")
  json_string(value "${CMAKE_MATCH_2}")
  string(JSON parameters SET "${parameters}" "${CMAKE_MATCH_1}" "${value}")
endforeach()
set(configure "cmake -S SOURCE -B BUILD -DCMAKE_BUILD_TYPE=${BUILD_TYPE}")
foreach(pair IN LISTS PARAMETERS)
  if(NOT pair MATCHES "^CMAKE_BUILD_TYPE=")
    string(APPEND configure " '-D${pair}'")
  endif()
endforeach()
json_string(configure "${configure}")
json_string(builder "${BUILDER_ID}")
set(provenance "{\"_type\": \"https://in-toto.io/Statement/v0.1\", \"predicateType\": \"https://slsa.dev/provenance/v0.2\",
  \"subject\": ${subject}, \"predicate\": {\"builder\": {\"id\": ${builder}},
  \"buildType\": \"urn:greeting:build-type:cmake-install-strip:v1\",
  \"invocation\": {\"configSource\": {\"entryPoint\": \"CMakeLists.txt\"}, \"parameters\": ${parameters}, \"environment\": {}},
  \"buildConfig\": {\"commands\": [${configure}, \"cmake --build BUILD --target greeting\",
    \"cmake --install BUILD --strip --prefix PREFIX\"]},
  \"metadata\": {\"completeness\": {\"parameters\": true, \"environment\": false, \"materials\": ${materials_complete}},
    \"reproducible\": true},
  \"materials\": [${material}]}}")
if(NOT material STREQUAL "")
  string(JSON provenance SET "${provenance}" predicate invocation configSource "${material}")
  string(JSON provenance SET "${provenance}" predicate invocation configSource entryPoint "\"CMakeLists.txt\"")
endif()

# Each rewritten only when it changes, so that the image is not made again for nothing.
foreach(kind sbom provenance)
  set(file "${PREFIX}.spdx.json")
  if(kind STREQUAL "provenance")
    set(file "${PREFIX}.provenance.json")
  endif()
  # Setting a member again checks the text and writes it in CMake's one layout.
  string(JSON text SET "${${kind}}" _type "\"https://in-toto.io/Statement/v0.1\"")
  file(WRITE "${file}.new" "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}.new" "${file}")
  file(REMOVE "${file}.new")
endforeach()
