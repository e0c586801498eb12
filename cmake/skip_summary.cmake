# SPDX-License-Identifier: MIT
# Run by ctest after the tests (CTestCustom.cmake): lists each test of the run
# that skipped, with its reason, since ctest's own summary names skipped
# tests without saying why.  ctest's log of the run is not yet complete when
# this runs, so the reasons come from files the tests leave, which ctest
# clears before each run: tests/support/requires.sh's record of a script test's
# "SKIPPED: ..." line, and each GoogleTest case's XML report.
# Usage: cmake -DRECORDS=DIR -P skip_summary.cmake
set(skips "")
file(GLOB records "${RECORDS}/skipped/*")
foreach(record IN LISTS records)
  file(STRINGS "${record}" line LIMIT_COUNT 1)
  list(APPEND skips "${line}")
endforeach()
file(GLOB_RECURSE reports "${RECORDS}/gtest/*.xml")
foreach(report IN LISTS reports)
  file(READ "${report}" xml)
  # The entities' semicolons would split CMake's lists.
  string(REPLACE ";" "@semicolon@" xml "${xml}")
  string(REGEX MATCHALL "<testcase name=\"[^\"]*\"[^>]* classname=\"[^\"]*\">[ \n]*<skipped message=\"[^\"]*\""
    cases "${xml}")
  foreach(case IN LISTS cases)
    string(REGEX MATCH "<testcase name=\"([^\"]*)\"" _ "${case}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH " classname=\"([^\"]*)\"" _ "${case}")
    set(suite "${CMAKE_MATCH_1}")
    string(REGEX MATCH "<skipped message=\"([^\"]*)\"" _ "${case}")
    # The message is the skip's source line, then the reason given.
    set(reason "${CMAKE_MATCH_1}")
    string(REPLACE "@semicolon@" ";" reason "${reason}")
    string(FIND "${reason}" "&#x0A;" at)
    if(at EQUAL -1)
      set(reason "(no reason given)")
    else()
      math(EXPR at "${at} + 6")
      string(SUBSTRING "${reason}" ${at} -1 reason)
      string(REPLACE "&#x0A;" " " reason "${reason}")
      string(REPLACE "&apos;" "'" reason "${reason}")
      string(REPLACE "&quot;" "\"" reason "${reason}")
      string(REPLACE "&lt;" "<" reason "${reason}")
      string(REPLACE "&gt;" ">" reason "${reason}")
      string(REPLACE "&amp;" "&" reason "${reason}")
      string(REPLACE ";" "," reason "${reason}")
    endif()
    list(APPEND skips "${suite}.${name}: ${reason}")
  endforeach()
endforeach()
list(LENGTH skips count)
if(count GREATER 0)
  list(SORT skips)
  message("Why the skipped tests did not run (${count}):")
  foreach(skip IN LISTS skips)
    message("  ${skip}")
  endforeach()
endif()
