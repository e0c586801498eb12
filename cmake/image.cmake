# SPDX-License-Identifier: MIT
# The container image of just the program, for every architecture in
# GREETING_IMAGE_ARCHITECTURES: `cmake --build <tree> --target image` makes
# image/oci (an OCI image layout) and image/greeting-VERSION.oci.tar, with each
# program's SBOM and provenance as the index's attestations.  This
# machine's program is this tree's, stripped; the others are Release builds
# with the GCC toolchain file, made in image/<machine>-build.
include(ExternalProject)

# By default every platform of every machine in the table; those this
# machine cannot build for are left out at configure time, each with its
# reason.
set(greeting_image_default)
foreach(machine IN LISTS greeting_machines)
  list(APPEND greeting_image_default ${greeting_PLATFORMS_${machine}})
endforeach()
set(GREETING_IMAGE_ARCHITECTURES "${greeting_image_default}" CACHE STRING
  "Platforms in the container image, by their OCI names: the architecture, and the variant where the machine table gives one (amd64, arm/v7)")

set(greeting_image_dir ${CMAKE_BINARY_DIR}/image)
# This tree's own platforms go first: docker load, which knows no platforms,
# names the first one greeting:VERSION.
set(greeting_image_order ${GREETING_IMAGE_ARCHITECTURES})
foreach(platform IN LISTS GREETING_OCI_PLATFORMS)
  if(platform IN_LIST greeting_image_order)
    list(REMOVE_ITEM greeting_image_order ${platform})
    list(PREPEND greeting_image_order ${platform})
  endif()
endforeach()
set(greeting_image_platforms)  # what this machine can build, as OCI names
set(greeting_image_elf)        # PLATFORM=ELF_MACHINE=BUILD_TREE, for the image's check
set(greeting_image_left_out)   # PLATFORM (why), for the image's one line
set(greeting_image_programs)
set(greeting_image_depends)
set(greeting_image_built)      # machines whose program has its rule already
foreach(platform IN LISTS greeting_image_order)
  # Our machine for this platform, from the machine table; one machine's
  # program may serve several platforms (ARM's variants).
  set(machine)
  foreach(candidate IN LISTS greeting_machines)
    if(platform IN_LIST greeting_PLATFORMS_${candidate})
      set(machine ${candidate})
    endif()
  endforeach()
  if(NOT machine)
    message(FATAL_ERROR "GREETING_IMAGE_ARCHITECTURES: no machine has the platform ${platform}")
  endif()
  set(program ${greeting_image_dir}/${machine}/bin/greeting)
  set(tree ${greeting_image_dir}/${machine}-build)
  if(machine STREQUAL GREETING_ARCH)
    set(tree ${CMAKE_BINARY_DIR})
  endif()
  if(machine IN_LIST greeting_image_built)
    # Its rule exists: this platform names the same program.
  elseif(machine STREQUAL GREETING_ARCH)
    add_custom_command(OUTPUT ${program}
      COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --strip
        --prefix ${greeting_image_dir}/${machine} > /dev/null
      DEPENDS greeting documents attestations VERBATIM)
    list(APPEND greeting_image_depends ${program})
  else()
    # The GCC toolchain file's compiler for this machine.
    set(compiler ${greeting_TRIPLE_${machine}}-g++)
    find_program(GREETING_IMAGE_CXX_${machine} ${compiler})
    if(NOT GREETING_IMAGE_CXX_${machine})
      # Without the cross compiler the image holds what this machine can build.
      list(APPEND greeting_image_left_out "${platform} (no ${compiler})")
      continue()
    endif()
    ExternalProject_Add(greeting_image_${machine}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${greeting_image_dir}/${machine}-build
      CMAKE_GENERATOR ${CMAKE_GENERATOR}
      CMAKE_ARGS --toolchain ${CMAKE_SOURCE_DIR}/cmake/toolchains/gcc.cmake
        -DGREETING_MACHINE=${machine} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
      INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR> --strip
        --prefix ${greeting_image_dir}/${machine}
      BUILD_ALWAYS ON
      EXCLUDE_FROM_ALL ON)
    list(APPEND greeting_image_depends greeting_image_${machine})
  endif()
  list(APPEND greeting_image_built ${machine})
  list(APPEND greeting_image_platforms ${platform})
  list(APPEND greeting_image_elf ${platform}=${greeting_ELF_${machine}}=${tree})
  # Its SBOM and provenance, which its build writes beside its packages.
  list(APPEND greeting_image_programs
    ${platform}=${program}=${tree}/greeting-${PROJECT_VERSION}-Linux-${machine})
endforeach()
# Said once, and only when the image is built: a build of the program alone
# has no use for the news.
set(greeting_image_note)
if(greeting_image_left_out)
  list(JOIN greeting_image_left_out ", " reasons)
  set(greeting_image_note COMMAND ${CMAKE_COMMAND} -E echo
    "Container image leaves out ${reasons}: bash tools/install-packages image installs their compilers")
endif()

# The image, then the archive's checksum beside it, as every package has one.
if(greeting_image_platforms)
  add_custom_target(image
    ${greeting_image_note}
    COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/oci_image.sh ${greeting_image_dir} ${PROJECT_VERSION}
      ${greeting_epoch} ${PROJECT_DESCRIPTION} ${greeting_image_programs}
    COMMAND ${CMAKE_COMMAND} -E sha256sum greeting-${PROJECT_VERSION}.oci.tar
      > greeting-${PROJECT_VERSION}.oci.tar.sha256
    WORKING_DIRECTORY ${greeting_image_dir}
    DEPENDS ${greeting_image_depends}
    USES_TERMINAL VERBATIM
    COMMENT "Container image of ${greeting_image_platforms}")

  # The signed push, with the key that signs the package repositories
  # (GREETING_SIGNING_KEY, cmake/repository.cmake); never unsigned.
  set(GREETING_IMAGE_REPOSITORY "" CACHE STRING
    "Where the image_push target pushes the signed image: registry/name, as users will pull it")
  if(NOT GREETING_SIGNING_KEY OR NOT GREETING_IMAGE_REPOSITORY)
    add_custom_target(image_push
      COMMAND ${CMAKE_COMMAND} -E echo
        "No signed push: configure with -DGREETING_SIGNING_KEY=KEYID or =FILE and -DGREETING_IMAGE_REPOSITORY=REGISTRY/NAME"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
  else()
    set(key "${GREETING_SIGNING_KEY}")
    if(EXISTS "${key}")
      get_filename_component(key "${key}" ABSOLUTE)
    endif()
    add_custom_target(image_push
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/image_push.sh
        ${greeting_image_dir}/greeting-${PROJECT_VERSION}.oci.tar ${PROJECT_VERSION} ${key}
        ${GREETING_IMAGE_REPOSITORY}
      USES_TERMINAL VERBATIM
      COMMENT "Signed push of the image to ${GREETING_IMAGE_REPOSITORY}:${PROJECT_VERSION}")
    add_dependencies(image_push image)
  endif()
endif()
