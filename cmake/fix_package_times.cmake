# Runs inside CPack after the files are staged and before they are archived:
# gives every staged file and folder the package's fixed time.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
execute_process(COMMAND touch -h -d "@${CPACK_GREETING_EPOCH}" ${staged}
  COMMAND_ERROR_IS_FATAL ANY)
