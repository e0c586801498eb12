# SPDX-License-Identifier: MIT
# Release packages: a .tar.gz always, a .deb where dpkg-deb exists, an .rpm
# where rpmbuild exists (cmake/rpm.cmake), each with its SHA-256 checksum
# beside it, and a source package of the tracked files.  Their contents are
# reproducible: every staged file gets the same fixed time before archiving,
# entries are sorted, and owners are 0.

# The fixed time: SOURCE_DATE_EPOCH when the builder sets it, else the time of
# the newest entry in NEWS.  Never a commit's time: a tree unpacked inside
# some other repository (a distribution's packaging, say) would take that
# repository's, and one source would give different packages.
set(greeting_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT greeting_epoch MATCHES "^[0-9]+$")
  string(REGEX REPLACE "^ -- [^>]*>  " "" greeting_news_time "${greeting_news_signature}")
  execute_process(COMMAND date -u -d "${greeting_news_time}" +%s
    OUTPUT_VARIABLE greeting_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT greeting_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no time for the packages: set SOURCE_DATE_EPOCH")
endif()

set(GREETING_MAINTAINER "The greeting developers <greeting-devel@example.org>" CACHE STRING
  "Maintainer named in the .deb's control file and, by default, the .rpm's packager")

set(CPACK_PACKAGE_NAME greeting)
set(CPACK_PACKAGE_VENDOR "The greeting developers")
set(CPACK_PACKAGE_CONTACT "${GREETING_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
greeting writes the 12-byte text Hello World! and a line feed to standard
error as two unbuffered writes, and exits with status 0, whatever it is
given and whatever state its streams are in: closed, full, or a pipe whose
reader has gone.  It is a fully static executable of about 1.3 KB with its
own platform layer in place of a C library, for checking containers,
sandboxes, emulators and process spawning.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME "greeting-${PROJECT_VERSION}-Linux-${GREETING_ARCH}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_GENERATOR TGZ)
find_program(GREETING_DPKG_DEB dpkg-deb)
if(GREETING_DPKG_DEB AND GREETING_DEB_ARCH)
  list(APPEND CPACK_GENERATOR DEB)
  # The .deb is rebuilt (cmake/repack.cmake) by the dpkg-deb found here, not
  # by whichever the PATH names when CPack runs, which may have none.
  set(CPACK_GREETING_DPKG_DEB "${GREETING_DPKG_DEB}")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GREETING_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GREETING_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(${CMAKE_CURRENT_LIST_DIR}/cmake/rpm.cmake)

# The source package: what git tracks, never a build tree or the repository.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "greeting-${PROJECT_VERSION}")
# The folders are matched from the top of the source tree: a checkout that
# itself lies inside some folder named build/ would otherwise pack nothing.
# CPack writes these patterns into its configuration file unescaped and reads
# them back, hence each backslash twice.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" greeting_source_pattern "${CMAKE_SOURCE_DIR}")
string(REPLACE "\\" "\\\\" greeting_source_pattern "${greeting_source_pattern}")
# rpmbuild keeps its database in $HOME/.rpmdb, and a builder whose HOME is the
# source folder (reprotest's first build, for one) would otherwise pack it.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "^${greeting_source_pattern}/build/"
  "^${greeting_source_pattern}/\\\\.cache/" "^${greeting_source_pattern}/\\\\.rpmdb/"
  "/_CPack_Packages/" "~$")

# CPack's own staging folders, like the installed ones, do not take the
# builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_GREETING_EPOCH ${greeting_epoch})
set(CPACK_GREETING_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cmake/package_config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cmake/source_files.cmake
  ${CMAKE_CURRENT_LIST_DIR}/cmake/fix_package_times.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cmake/repack.cmake)
include(CPack)
