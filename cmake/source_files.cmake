# SPDX-License-Identifier: MIT
# Runs inside CPack after the source package is staged: from a git checkout,
# the package holds exactly the tracked files, so a developer's untracked
# scratch files never ship.  Only when the source folder is itself the top of
# a work tree: a source package unpacked inside some other repository keeps
# all its files.
if(NOT DEFINED CPACK_INSTALLED_DIRECTORIES)
  return()
endif()
find_program(git_program git)
if(NOT git_program)
  return()
endif()
execute_process(COMMAND ${git_program} -C ${CPACK_GREETING_SOURCE_DIR} rev-parse --show-toplevel
  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE refusal
  RESULT_VARIABLE failed)
# Only a folder outside any work tree keeps all its files: git refusing a
# checkout (one owned by another user, say) would otherwise ship the
# untracked files without a word.
if(failed)
  if(refusal MATCHES "not a git repository")
    return()
  endif()
  message(FATAL_ERROR "git cannot list the tracked files of ${CPACK_GREETING_SOURCE_DIR}: ${refusal}")
endif()
if(NOT top STREQUAL CPACK_GREETING_SOURCE_DIR)
  return()
endif()
execute_process(COMMAND ${git_program} -C ${CPACK_GREETING_SOURCE_DIR} -c core.quotePath=false
  ls-files OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" tracked "${tracked}")
set(folders)
foreach(file IN LISTS tracked)
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder)
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
# list(FIND), not IN_LIST: CPack runs this script without the project's
# policies.
set(staged_top "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${staged_top}")
  message(FATAL_ERROR "no staged source tree at ${staged_top}")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true RELATIVE "${staged_top}" "${staged_top}/*")
foreach(entry IN LISTS staged)
  if(NOT EXISTS "${staged_top}/${entry}" AND NOT IS_SYMLINK "${staged_top}/${entry}")
    continue()  # inside a folder already removed
  elseif(IS_DIRECTORY "${staged_top}/${entry}" AND NOT IS_SYMLINK "${staged_top}/${entry}")
    list(FIND folders "${entry}" index)
    if(index EQUAL -1)
      file(REMOVE_RECURSE "${staged_top}/${entry}")
    endif()
  else()
    list(FIND tracked "${entry}" index)
    if(index EQUAL -1)
      file(REMOVE "${staged_top}/${entry}")
    endif()
  endif()
endforeach()
