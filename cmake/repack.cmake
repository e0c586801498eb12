# SPDX-License-Identifier: MIT
# Runs inside CPack after the packages are made, and rewrites them so that two
# builds give the same bytes and the .deb says what dpkg would:
# - a .tar.gz: CPack writes its entries in the order the file system lists
#   them and with the builder's owner; it is written again with sorted
#   entries, owner and group 0, and a gzip header without a name or time.
# - a .deb: CPack counts each folder's own size on disk into Installed-Size;
#   it is counted again as dpkg-gencontrol does (each regular file rounded up
#   to KiB, anything else 1 KiB), and the package is rebuilt by dpkg-deb,
#   which stamps its members with SOURCE_DATE_EPOCH and owns them by root.
set(folder_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(scratch "${package}.unpacked")
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}")
  # The .deb's root folder is this one, made under the builder's umask.
  file(CHMOD "${scratch}" PERMISSIONS ${folder_permissions})
  if(package MATCHES "\\.tar\\.gz$")
    execute_process(COMMAND tar -xzf "${package}" -C "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB top RELATIVE "${scratch}" "${scratch}/*")
    # CPack makes the top folder under the builder's umask.
    file(CHMOD ${scratch}/${top} PERMISSIONS ${folder_permissions})
    execute_process(
      COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu
              --mtime=@${CPACK_GREETING_EPOCH} -C "${scratch}" -cf - ${top}
      COMMAND gzip -9n
      OUTPUT_FILE "${package}"
      COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.deb$")
    execute_process(COMMAND ${CPACK_GREETING_DPKG_DEB} -R "${package}" "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${scratch}/*")
    set(kib 0)
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^${scratch}/DEBIAN(/|$)")
        continue()
      endif()
      if(IS_DIRECTORY "${entry}" OR IS_SYMLINK "${entry}")
        math(EXPR kib "${kib} + 1")
      else()
        file(SIZE "${entry}" bytes)
        math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
      endif()
    endforeach()
    file(READ "${scratch}/DEBIAN/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
    file(WRITE "${scratch}/DEBIAN/control" "${control}")
    execute_process(COMMAND touch -h -d "@${CPACK_GREETING_EPOCH}" "${scratch}/DEBIAN"
      "${scratch}/DEBIAN/control" COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_GREETING_EPOCH}")
    execute_process(COMMAND ${CPACK_GREETING_DPKG_DEB} --root-owner-group -Zxz --build "${scratch}" "${package}"
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${scratch}")
endforeach()
