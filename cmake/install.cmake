# What `cmake --install` puts into a prefix. The host build installs the
# packer, the CMake package and the cross toolchain file; the Windows build
# installs the kit. scripts/install.sh installs both, scripts/package.sh
# makes a Debian package of the same install, and also takes the Windows
# build's zip of the packer for Windows (win64_zip.cmake).
#
#   <prefix>/bin/ombrix-pack
#   <prefix>/share/ombrix-onefile/kit/...                 the kit (the stub images, manifest, icon)
#   <prefix>/share/ombrix-onefile/mingw-w64-x86_64.cmake  toolchain file for outside projects
#   <prefix>/share/ombrix-onefile/wine-run                its test emulator
#   <prefix>/share/ombrix-onefile/cmake/ombrix_onefile.cmake
#   <prefix>/lib/cmake/OmbrixOnefile/OmbrixOnefileConfig.cmake (+ ConfigVersion)
include(${CMAKE_CURRENT_LIST_DIR}/package_config.cmake)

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

ombrix_package_config(${CMAKE_BINARY_DIR})
install(FILES ${CMAKE_BINARY_DIR}/OmbrixOnefileConfig.cmake ${CMAKE_BINARY_DIR}/OmbrixOnefileConfigVersion.cmake
        DESTINATION ${ombrix_config_dir})
