# SPDX-License-Identifier: MIT
# Tests that need programs beyond the build's own are registered on every
# machine all the same: where a program is missing the test reports itself
# Skipped with one line naming what to install, instead of vanishing from
# the count.  Each such skip, and each a GoogleTest case will make here, is
# listed once at configure time; after a run, ctest prints every skipped
# test's reason (cmake/skip_summary.cmake).
#
# greeting_script_test(NAME name [LABEL label] [TIMEOUT seconds] [SCOPE scope]
#   [REQUIRES tool[|other][=package]...] [ROOT reason] [SETUP] [AFTER setup...]
#   COMMAND command...)
# A requirement is met by any of the tool names joined by "|", found on the
# PATH when the test runs; the package to install defaults to the first name.
# ROOT makes the test skip, with that reason, when not run as root.  SETUP
# makes the test a set-up, a fixture of its own name; AFTER names the set-up
# tests whose fixtures the test requires: where one of them skipped, the
# test skips with its reason.  SCOPE (below) names the least scope that runs
# the test.

set(greeting_skip_requires ${CMAKE_CURRENT_LIST_DIR}/../tests/support/requires.sh)
# Where the tests of a run leave their reasons to skip: script tests in
# skipped/, GoogleTest's XML reports in gtest/ (greeting_test's XML_OUTPUT_DIR).
set(greeting_skip_records ${CMAKE_BINARY_DIR}/Testing/Temporary/skips)

# How much a tree proves, so that one CI run proves each fact once and each
# machine fully: "full" everything; "machine" all but the facts no preset
# changes (the documents, the source package, the report of missing tools),
# which the gcc-release preset proves for the run; "debug" what a Debug
# build's own code can break (the launch table, the probes, the thread tests
# and the trace), the machine's Release presets proving the rest.  A test
# left out is reported Skipped, saying where it runs.
set(GREETING_TEST_SCOPE full CACHE STRING "What this tree's tests prove: full, machine or debug")
set_property(CACHE GREETING_TEST_SCOPE PROPERTY STRINGS full machine debug)
set(greeting_scopes debug machine full)
if(NOT GREETING_TEST_SCOPE IN_LIST greeting_scopes)
  message(FATAL_ERROR "GREETING_TEST_SCOPE is ${GREETING_TEST_SCOPE}: give full, machine or debug")
endif()

# greeting_scope_skip(SCOPE reason_var): empty when this tree's scope runs a
# test that needs SCOPE (machine or full), else the reason it skips.
function(greeting_scope_skip scope reason_var)
  list(FIND greeting_scopes ${GREETING_TEST_SCOPE} have)
  list(FIND greeting_scopes ${scope} need)
  if(need LESS 0)
    message(FATAL_ERROR "unknown test scope ${scope}: give machine or full")
  endif()
  set(reason)
  if(have LESS need)
    if(scope STREQUAL "full")
      set(reason "no preset changes what it checks: the gcc-release preset proves it for the CI run")
    else()
      set(reason "a Debug tree runs what its own code can break: the machine's Release presets prove this")
    endif()
    string(APPEND reason " (-DGREETING_TEST_SCOPE=${scope} runs it here)")
  endif()
  set(${reason_var} "${reason}" PARENT_SCOPE)
endfunction()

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
  cmake_parse_arguments(PARSE_ARGV 0 arg "SETUP" "NAME;LABEL;TIMEOUT;ROOT;SCOPE" "REQUIRES;AFTER;COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "greeting_script_test: give a NAME and a COMMAND")
  endif()
  if(arg_SCOPE)
    greeting_scope_skip(${arg_SCOPE} out_of_scope)
    if(out_of_scope)
      greeting_skipped_test(NAME ${arg_NAME} LABEL ${arg_LABEL} REASON "${out_of_scope}")
      return()
    endif()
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
  set(after)
  foreach(setup IN LISTS arg_AFTER)
    list(APPEND after --after ${setup})
  endforeach()
  # Each test's requirements, for the test that hides them all
  # (tests/release/minimal_tools.sh): name, root or not, set-ups, tools.
  set(needs_root 0)
  if(DEFINED arg_ROOT)
    set(needs_root 1)
  endif()
  # "-" for none, since a shell's read joins tabs around an empty field.
  set(setups -)
  set(tools -)
  if(arg_AFTER)
    list(JOIN arg_AFTER " " setups)
  endif()
  if(arg_REQUIRES)
    list(JOIN arg_REQUIRES " " tools)
  endif()
  set_property(GLOBAL APPEND PROPERTY greeting_requirements "${arg_NAME}\t${needs_root}\t${setups}\t${tools}")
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
      ${after} ${root} ${arg_REQUIRES} -- ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT})
  if(arg_SETUP)
    set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_SETUP ${arg_NAME})
  endif()
  if(arg_AFTER)
    set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_REQUIRED "${arg_AFTER}")
  endif()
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
  # One line a script test: its name, 1 if it needs root, the set-up tests
  # it comes after, and what it requires, each field apart by a tab ("-"
  # for none).
  get_property(requirements GLOBAL PROPERTY greeting_requirements)
  list(JOIN requirements "\n" requirements)
  file(WRITE ${CMAKE_BINARY_DIR}/test_requirements.tsv "${requirements}\n")
  # ctest reads this file from the top of the build tree, clears the records
  # before the tests and lists them after, so the reasons show without -V.
  set(summary ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/skip_summary.cmake)
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
    "set(CTEST_CUSTOM_PRE_TEST \"\\\"${CMAKE_COMMAND}\\\" -E rm -rf ${greeting_skip_records}\")\n"
    "set(CTEST_CUSTOM_POST_TEST \"\\\"${CMAKE_COMMAND}\\\" -DRECORDS=${greeting_skip_records} -P \\\"${summary}\\\"\")\n")
endfunction()
