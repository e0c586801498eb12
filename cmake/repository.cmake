# SPDX-License-Identifier: MIT
# The signed package repositories: `cmake --build <tree> --target
# repositories` makes, in repository/, an apt repository and a dnf
# repository of every machine's .deb and .rpm, and the public key to verify
# them (cmake/repository.sh).  They hold every machine the image holds, from
# the same sub-builds (cmake/image.cmake): apt and dnf each pick their own
# machine's package from one repository, so users of every machine add the
# same one line.  Included after image.cmake.

set(GREETING_SIGNING_KEY "" CACHE STRING
  "The key that signs the package repositories: a key id in the builder's keyring (GNUPGHOME), or a file holding the secret key")

set(greeting_repository_dir ${CMAKE_BINARY_DIR}/repository)
if(NOT GREETING_SIGNING_KEY)
  # Nothing unsigned is made in their place: a user's apt or dnf would refuse
  # it, or worse, be told to trust it.
  add_custom_target(repositories
    COMMAND ${CMAKE_COMMAND} -E echo
      "No signing key: configure with -DGREETING_SIGNING_KEY=KEYID or =FILE to make the repositories"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()
set(greeting_signing_key "${GREETING_SIGNING_KEY}")
if(EXISTS "${greeting_signing_key}")
  get_filename_component(greeting_signing_key "${greeting_signing_key}" ABSOLUTE)
endif()

# Each machine's packages, made by CPack in its own tree into a folder of
# their own: this tree's for this machine, the image's sub-builds for the
# others.
set(greeting_repository_packages)
set(greeting_repository_commands)
set(greeting_repository_depends greeting documents)
foreach(machine IN LISTS greeting_image_built)
  set(tree ${CMAKE_BINARY_DIR})
  if(NOT machine STREQUAL GREETING_ARCH)
    set(tree ${greeting_image_dir}/${machine}-build)
    list(APPEND greeting_repository_depends greeting_image_${machine})
  endif()
  set(packages ${CMAKE_BINARY_DIR}/repository-packages/${machine})
  foreach(generator DEB RPM)
    list(APPEND greeting_repository_commands COMMAND ${CMAKE_CPACK_COMMAND} --config
      ${tree}/CPackConfig.cmake -G ${generator} -B ${packages} > /dev/null)
  endforeach()
  list(APPEND greeting_repository_packages
    ${packages}/greeting_${PROJECT_VERSION}_${greeting_DEB_${machine}}.deb
    ${packages}/greeting-${PROJECT_VERSION}-1.${greeting_RPM_${machine}}.rpm)
endforeach()

add_custom_target(repositories
  ${greeting_image_note}
  ${greeting_repository_commands}
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/repository.sh ${greeting_repository_dir} ${greeting_epoch}
    ${greeting_signing_key} ${greeting_repository_packages}
  DEPENDS ${greeting_repository_depends}
  USES_TERMINAL VERBATIM
  COMMENT "Signed package repositories of ${greeting_image_built}")
