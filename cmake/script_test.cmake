# SPDX-License-Identifier: MIT
# Tests that need programs beyond the build's own are registered on every
# machine all the same: where a program is missing the test reports itself
# Skipped with one line naming what to install, instead of vanishing from
# the count.  Each such skip, and each a GoogleTest case will make here, is
# listed once at configure time; after a run, ctest prints every skipped
# test's reason (cmake/skip_summary.cmake).
#
# greeting_script_test(NAME name [LABEL label] [TIMEOUT seconds]
#   [REQUIRES tool[|other][=package]...] [ROOT reason] COMMAND command...)
# A requirement is met by any of the tool names joined by "|", found on the
# PATH when the test runs; the package to install defaults to the first name.
# ROOT makes the test skip, with that reason, when not run as root.

set(greeting_skip_requires ${CMAKE_CURRENT_LIST_DIR}/../tests/support/requires.sh)
# Where the tests of a run leave their reasons to skip: script tests in
# skipped/, GoogleTest's XML reports in gtest/ (greeting_test's XML_OUTPUT_DIR).
set(greeting_skip_records ${CMAKE_BINARY_DIR}/Testing/Temporary/skips)

# greeting_skip_note(TEST reason): one line of the configure-time block.
function(greeting_skip_note test reason)
  set_property(GLOBAL APPEND PROPERTY greeting_skip_notes "${test}: ${reason}")
endfunction()

# The names and package of one requirement, and whether this machine has it.
function(greeting_requirement requirement names_out package_out found_out)
  string(REPLACE "=" ";" parts "${requirement}")
  list(GET parts 0 alternatives)
  string(REPLACE "|" ";" names "${alternatives}")
  list(GET names 0 package)
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 package)
  endif()
  set(found FALSE)
  foreach(name IN LISTS names)
    # The PATH alone, as the test itself will look when it runs.
    find_program(tool ${name} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(tool)
      set(found TRUE)
      break()
    endif()
  endforeach()
  string(REPLACE ";" " or " names "${names}")
  set(${names_out} "${names}" PARENT_SCOPE)
  set(${package_out} "${package}" PARENT_SCOPE)
  set(${found_out} ${found} PARENT_SCOPE)
endfunction()

function(greeting_script_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT;ROOT" "REQUIRES;COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "greeting_script_test: give a NAME and a COMMAND")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set(missing)
  foreach(requirement IN LISTS arg_REQUIRES)
    greeting_requirement("${requirement}" names package found)
    if(NOT found)
      list(APPEND missing "${names} not found: install ${package}")
    endif()
  endforeach()
  set(root)
  if(DEFINED arg_ROOT)
    set(root --root "${arg_ROOT}")
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT uid STREQUAL "0")
      list(APPEND missing "${arg_ROOT}")
    endif()
  endif()
  if(missing)
    list(JOIN missing "; " reason)
    greeting_skip_note(${arg_NAME} "${reason}")
  endif()
  # The check runs again when the test does, so that a tool removed since
  # configuring, or a PATH without it, still gives a skip and not a failure.
  add_test(NAME ${arg_NAME}
    COMMAND bash ${greeting_skip_requires} ${arg_NAME} ${greeting_skip_records}/skipped/${arg_NAME}
      ${root} ${arg_REQUIRES} -- ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT})
  if(arg_LABEL)
    set_tests_properties(${arg_NAME} PROPERTIES LABELS ${arg_LABEL})
  endif()
endfunction()

# greeting_skipped_test(NAME name LABEL label REASON reason): a test the build
# knows cannot run here, registered all the same and reported Skipped with
# its reason.
function(greeting_skipped_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;REASON" "")
  greeting_skip_note(${arg_NAME} "${arg_REASON}")
  add_test(NAME ${arg_NAME}
    COMMAND bash ${greeting_skip_requires} ${arg_NAME} ${greeting_skip_records}/skipped/${arg_NAME}
      --skip "${arg_REASON}" --)
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 LABELS ${arg_LABEL})
endfunction()

# The configure-time block of what will skip here, and the after-run list of
# what did, with reasons.  Called once, after every test is registered.
function(greeting_report_skips)
  get_property(notes GLOBAL PROPERTY greeting_skip_notes)
  list(LENGTH notes count)
  if(count EQUAL 0)
    message(STATUS "Tests that will skip here: none")
  else()
    message(STATUS "Tests that will skip here (${count}):")
    foreach(note IN LISTS notes)
      message(STATUS "  ${note}")
    endforeach()
  endif()
  # ctest reads this file from the top of the build tree, clears the records
  # before the tests and lists them after, so the reasons show without -V.
  set(summary ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/skip_summary.cmake)
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
    "set(CTEST_CUSTOM_PRE_TEST \"\\\"${CMAKE_COMMAND}\\\" -E rm -rf ${greeting_skip_records}\")\n"
    "set(CTEST_CUSTOM_POST_TEST \"\\\"${CMAKE_COMMAND}\\\" -DRECORDS=${greeting_skip_records} -P \\\"${summary}\\\"\")\n")
endfunction()
