# SPDX-License-Identifier: MIT
# The container image of just the program, for every architecture in
# GREETING_IMAGE_ARCHITECTURES: `cmake --build <tree> --target image` makes
# image/oci (an OCI image layout) and image/greeting-VERSION.oci.tar.  This
# machine's program is this tree's, stripped; the others are Release builds
# with the GCC toolchain files, made in image/<arch>-build.
include(ExternalProject)

set(greeting_image_default ${GREETING_DEB_ARCH})
if(GREETING_ARCH STREQUAL "x86_64")
  set(greeting_image_default amd64 arm64 riscv64)
endif()
set(GREETING_IMAGE_ARCHITECTURES "${greeting_image_default}" CACHE STRING
  "Architectures in the container image, by their OCI names (amd64, arm64, riscv64)")

set(greeting_image_dir ${CMAKE_BINARY_DIR}/image)
set(greeting_toolchain_arm64 aarch64)
set(greeting_toolchain_riscv64 riscv64)
set(greeting_image_programs)
set(greeting_image_depends)
foreach(arch IN LISTS GREETING_IMAGE_ARCHITECTURES)
  if(arch STREQUAL GREETING_DEB_ARCH)
    add_custom_command(OUTPUT ${greeting_image_dir}/${arch}/bin/greeting
      COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --strip
        --prefix ${greeting_image_dir}/${arch} > /dev/null
      DEPENDS greeting documents VERBATIM)
    list(APPEND greeting_image_depends ${greeting_image_dir}/${arch}/bin/greeting)
  elseif(DEFINED greeting_toolchain_${arch})
    ExternalProject_Add(greeting_image_${arch}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${greeting_image_dir}/${arch}-build
      CMAKE_GENERATOR ${CMAKE_GENERATOR}
      CMAKE_ARGS
        --toolchain ${CMAKE_SOURCE_DIR}/cmake/toolchains/${greeting_toolchain_${arch}}-gcc.cmake
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
      INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR> --strip
        --prefix ${greeting_image_dir}/${arch}
      BUILD_ALWAYS ON
      EXCLUDE_FROM_ALL ON)
    list(APPEND greeting_image_depends greeting_image_${arch})
  else()
    message(FATAL_ERROR "no way to build the image's ${arch} program from ${GREETING_ARCH}")
  endif()
  list(APPEND greeting_image_programs ${arch}=${greeting_image_dir}/${arch}/bin/greeting)
endforeach()

# The image, then the archive's checksum beside it, as every package has one.
add_custom_target(image
  COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/oci_image.sh ${greeting_image_dir} ${PROJECT_VERSION}
    ${greeting_epoch} ${greeting_image_programs}
  COMMAND ${CMAKE_COMMAND} -E sha256sum greeting-${PROJECT_VERSION}.oci.tar
    > greeting-${PROJECT_VERSION}.oci.tar.sha256
  WORKING_DIRECTORY ${greeting_image_dir}
  DEPENDS ${greeting_image_depends}
  USES_TERMINAL
  COMMENT "Container image of ${GREETING_IMAGE_ARCHITECTURES}")
