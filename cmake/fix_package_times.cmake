# SPDX-License-Identifier: MIT
# Runs inside CPack after the files are staged and before they are archived.
# The .deb gains lintian's override for what it would otherwise flag by
# design, the .rpm the license where RPM distributions keep licenses (in
# place of Debian's copyright file); then every staged file and folder gets
# its fixed mode and the package's fixed time.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(overrides "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/lintian/overrides")
  file(MAKE_DIRECTORY "${overrides}")
  # A static executable is the product: it carries its own platform layer in
  # place of a C library so that it runs where no library is.
  file(WRITE "${overrides}/greeting" "greeting: statically-linked-binary [usr/bin/greeting]\n")
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(staged_doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/greeting")
  file(REMOVE "${staged_doc}/copyright")
  file(COPY "${CPACK_GREETING_SOURCE_DIR}/LICENSE"
    DESTINATION "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/licenses/greeting")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
# The modes the packages promise, whatever the builder's umask: CMake's
# install permissions cover what install() makes, but not the staging folder
# itself, what is written above, or a source tree checked out under 0002.
# A file stays a program where its owner may run it.
execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -type f -perm -u+x
  OUTPUT_VARIABLE programs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" programs "${programs}")
set(folders)
set(files)
foreach(entry IN LISTS staged)
  if(IS_SYMLINK "${entry}")
    continue()
  elseif(IS_DIRECTORY "${entry}")
    list(APPEND folders "${entry}")
  else()
    list(FIND programs "${entry}" index)
    if(index EQUAL -1)
      list(APPEND files "${entry}")
    endif()
  endif()
endforeach()
set(read OWNER_READ GROUP_READ WORLD_READ)
set(run OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
foreach(kind folders programs files)
  set(permissions ${read} OWNER_WRITE)
  if(NOT kind MATCHES "^files$")  # a pattern: CPack dereferences quoted names
    list(APPEND permissions ${run})
  endif()
  if(${kind})
    file(CHMOD ${${kind}} PERMISSIONS ${permissions})
  endif()
endforeach()
execute_process(COMMAND touch -h -d "@${CPACK_GREETING_EPOCH}" ${staged}
  COMMAND_ERROR_IS_FATAL ANY)
