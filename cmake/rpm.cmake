# SPDX-License-Identifier: MIT
# The .rpm, made by CPack's RPM generator where rpmbuild exists: named and
# described as RPM distributions expect, owning only its own files, not
# relocatable, and the same bytes from two builds.  Included by
# packaging.cmake once the common CPack fields are set.

set(GREETING_URL "https://greeting.example.org/" CACHE STRING
  "Home page named in the .rpm's URL tag")
set(GREETING_PACKAGER "${GREETING_MAINTAINER}" CACHE STRING
  "Packager named in the .rpm's header")

find_program(GREETING_RPMBUILD rpmbuild)
# A machine RPM has no name for (x32) gets no .rpm.
if(GREETING_RPMBUILD AND GREETING_RPM_ARCH)
  list(APPEND CPACK_GENERATOR RPM)
endif()

# RPM's summaries start with a capital, Debian's do not.
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 greeting_summary_initial)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 greeting_summary_rest)
string(TOUPPER "${greeting_summary_initial}" greeting_summary_initial)
set(CPACK_RPM_PACKAGE_SUMMARY "${greeting_summary_initial}${greeting_summary_rest}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_URL "${GREETING_URL}")
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${GREETING_RPM_ARCH})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# CPack would otherwise mark the package relocatable under /usr, but the
# manual page and the documents belong where the system looks for them.
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
# The filesystem package owns these; a package that owned them too would
# take them away on its removal from a system where nothing else lists them.
list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/licenses)
# The license is staged by fix_package_times.cmake where RPM distributions
# keep licenses, and marked so that rpm installs it even without documents.
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/greeting/LICENSE")
# CPack has stripped the program with this machine's strip and the manual
# page is compressed already; rpm's own steps would strip a foreign machine's
# program with the host's strip and compress the page a second time.
set(CPACK_RPM_SPEC_INSTALL_POST /bin/true)
# What else would differ between two builds: the build's host and time (the
# time becomes SOURCE_DATE_EPOCH, which package_config.cmake sets, and every
# file's time is clamped to it), and a debuginfo package with its build-id
# links, which a program without debugging data has no use for.
string(REPLACE "%" "%%" greeting_rpm_packager "${GREETING_PACKAGER}")
set(CPACK_RPM_SPEC_MORE_DEFINE "\
%define packager ${greeting_rpm_packager}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define source_date_epoch_from_changelog 0
%define _build_id_links none
%define debug_package %{nil}")

# The changelog from NEWS, whose entries are Debian's: the items become RPM's
# "- " items under a "* date who - version-release" line, newest first.
file(READ ${CMAKE_SOURCE_DIR}/NEWS greeting_news)
string(REPLACE "%" "%%" greeting_news "${greeting_news}")
string(REPLACE ";" "\\;" greeting_news "${greeting_news}")
string(REPLACE "\n" ";" greeting_news "${greeting_news}")
set(greeting_rpm_changelog "")
set(greeting_rpm_items "")
foreach(line IN LISTS greeting_news)
  if(line MATCHES "^greeting \\(([^)]+)\\)")
    set(greeting_rpm_entry_version "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND greeting_rpm_items "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND greeting_rpm_items "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.*)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    string(APPEND greeting_rpm_changelog
      "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
      "${CMAKE_MATCH_1} - ${greeting_rpm_entry_version}-1\n${greeting_rpm_items}\n")
    set(greeting_rpm_items "")
  endif()
endforeach()
string(STRIP "${greeting_rpm_changelog}" greeting_rpm_changelog)
file(WRITE ${CMAKE_BINARY_DIR}/rpm-changelog "${greeting_rpm_changelog}\n")
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_BINARY_DIR}/rpm-changelog)
