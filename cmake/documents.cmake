# SPDX-License-Identifier: MIT
# The documents installed beside the program: the manual page, carrying the
# project's version and date, the history from NEWS and the license in the
# machine-readable form distributions read.  Compressed files are made with
# gzip -9n, which leaves the name and time out of the header, so two builds
# give the same bytes.


# The license as a copyright file in Debian's format: the MIT text indented by
# one space, with " ." for its empty lines.
file(STRINGS LICENSE greeting_license_lines)
list(FILTER greeting_license_lines EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(greeting_license_text "")
foreach(line IN LISTS greeting_license_lines)
  if(line STREQUAL "")
    string(APPEND greeting_license_text " .\n")
  else()
    string(APPEND greeting_license_text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" greeting_license_text "${greeting_license_text}")
file(STRINGS LICENSE greeting_copyright_line LIMIT_COUNT 1 REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" greeting_copyright_holder "${greeting_copyright_line}")

# The manual page's AUTHORS and COPYRIGHT name the holder the license names.
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" GREETING_AUTHORS "${greeting_copyright_line}")
set(GREETING_COPYRIGHT "${greeting_copyright_holder}")
configure_file(man/greeting.1.in ${CMAKE_BINARY_DIR}/greeting.1 @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: greeting

Files: *
Copyright: ${greeting_copyright_holder}
License: MIT

License: MIT
${greeting_license_text}")

foreach(document greeting.1 changelog)
  set(source ${CMAKE_BINARY_DIR}/${document})
  if(document STREQUAL changelog)
    set(source ${CMAKE_SOURCE_DIR}/NEWS)
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${document}.gz
    COMMAND gzip -9n -c ${source} > ${CMAKE_BINARY_DIR}/${document}.gz
    DEPENDS ${source} VERBATIM)
endforeach()
add_custom_target(documents ALL
  DEPENDS ${CMAKE_BINARY_DIR}/greeting.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(FILES ${CMAKE_BINARY_DIR}/greeting.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
