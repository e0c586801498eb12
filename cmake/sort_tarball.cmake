# Runs inside CPack after the packages are made.  CPack writes a tarball's
# entries in the order the file system lists them, and with the builder's
# owner; this rewrites each .tar.gz with sorted entries, owner and group 0,
# and a gzip header without a name or time, so two builds give the same bytes.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(scratch "${package}.unpacked")
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}")
  execute_process(COMMAND tar -xzf "${package}" -C "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE "${scratch}" "${scratch}/*")
  execute_process(
    COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu
            --mtime=@${CPACK_GREETING_EPOCH} -C "${scratch}" -cf - ${top}
    COMMAND gzip -9n
    OUTPUT_FILE "${package}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${scratch}")
endforeach()
