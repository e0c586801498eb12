# SPDX-License-Identifier: MIT
# Runs inside CPack after the files are staged and before they are archived.
# The .deb gains lintian's override for what it would otherwise flag by
# design, the .rpm the license where RPM distributions keep licenses (in
# place of Debian's copyright file); then every staged file and folder gets
# the package's fixed time.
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
execute_process(COMMAND touch -h -d "@${CPACK_GREETING_EPOCH}" ${staged}
  COMMAND_ERROR_IS_FATAL ANY)
