# SPDX-License-Identifier: MIT
# n32 takes n64's options (mips64el/machine.cmake): the same compilers, told
# the ABI by the machine table's FLAGS.
include(${CMAKE_CURRENT_LIST_DIR}/../mips64el/machine.cmake)
