# SPDX-License-Identifier: MIT
# Read by cpack for each generator.  The .deb generator stamps its archive
# members with SOURCE_DATE_EPOCH when it is set, and with the current time
# otherwise.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_GREETING_EPOCH}")
endif()
