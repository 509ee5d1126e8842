# What `cmake --install` puts into a prefix. The host build installs the
# packer, the CMake package and the cross toolchain file; the Windows build
# installs the kit. scripts/install.sh installs both, scripts/package.sh
# makes a Debian package of the same install.
#
#   <prefix>/bin/ombrix-pack
#   <prefix>/share/ombrix-onefile/kit/...                 the kit (the stub images, manifest, icon)
#   <prefix>/share/ombrix-onefile/mingw-w64-x86_64.cmake  toolchain file for outside projects
#   <prefix>/share/ombrix-onefile/wine-run                its test emulator
#   <prefix>/share/ombrix-onefile/cmake/ombrix_onefile.cmake
#   <prefix>/lib/cmake/OmbrixOnefile/OmbrixOnefileConfig.cmake (+ ConfigVersion)
include(CMakePackageConfigHelpers)

set(ombrix_share share/ombrix-onefile)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    install(DIRECTORY ${OMBRIX_KIT_DIR}/ DESTINATION ${ombrix_share}/kit PATTERN kit.stamp EXCLUDE)
    return()
endif()

set(ombrix_config_dir lib/cmake/OmbrixOnefile)
install(TARGETS ombrix-pack RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/ombrix_onefile.cmake DESTINATION ${ombrix_share}/cmake)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake DESTINATION ${ombrix_share})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/wine-run DESTINATION ${ombrix_share})

set(OMBRIX_CONFIG_TO_PREFIX ../../..)
configure_file(${PROJECT_SOURCE_DIR}/cmake/OmbrixOnefileConfig.cmake.in
               ${CMAKE_BINARY_DIR}/OmbrixOnefileConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OmbrixOnefileConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OmbrixOnefileConfig.cmake ${CMAKE_BINARY_DIR}/OmbrixOnefileConfigVersion.cmake
        DESTINATION ${ombrix_config_dir})
