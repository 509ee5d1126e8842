# What `cmake --install` puts into a prefix. The host build installs the
# packer, the CMake package and the cross toolchain file; the Windows build
# installs the kit. scripts/install.sh installs both, scripts/package.sh
# makes a Debian package of the same install, and also takes the Windows
# build's zip of the packer for Windows (win64_zip.cmake).
#
#   <prefix>/bin/ombrix-pack, <prefix>/bin/ombrix-pe-inspect
#   <prefix>/share/man/man1/ombrix-pack.1                 the manual page, from the option table
#   <prefix>/share/doc/ombrix-onefile/copyright           the licences of everything installed
#   <prefix>/share/doc/ombrix-onefile/THIRD-PARTY-NOTICES.txt  what to ship with every packed exe
#   <prefix>/share/doc/ombrix-onefile/README.md, docs/    the guides
#   <prefix>/share/ombrix-onefile/kit/...                 the kit (the stub images, the runner, manifest, icon)
#   <prefix>/share/ombrix-onefile/mingw-w64-x86_64.cmake  toolchain file for outside projects
#   <prefix>/share/ombrix-onefile/wine-run                its test emulator
#   <prefix>/share/ombrix-onefile/cmake/ombrix_onefile.cmake
#   <prefix>/lib/cmake/OmbrixOnefile/OmbrixOnefileConfig.cmake (+ ConfigVersion)
include(${CMAKE_CURRENT_LIST_DIR}/package_config.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/copyright_file.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_notices.cmake)
set(ombrix_share share/ombrix-onefile)
set(ombrix_doc share/doc/ombrix-onefile)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    install(DIRECTORY ${OMBRIX_KIT_DIR}/ DESTINATION ${ombrix_share}/kit PATTERN kit.stamp EXCLUDE)
    return()
endif()

set(ombrix_config_dir lib/cmake/OmbrixOnefile)
install(TARGETS ombrix-pack ombrix-pe-inspect RUNTIME DESTINATION bin)
install(FILES ${OMBRIX_PACK_MAN_PAGE} DESTINATION share/man/man1)
ombrix_copyright_file(${CMAKE_BINARY_DIR}/copyright)
ombrix_third_party_notices(${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${ombrix_doc})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${ombrix_doc}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/cmake/ombrix_onefile.cmake DESTINATION ${ombrix_share}/cmake)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake DESTINATION ${ombrix_share})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/wine-run DESTINATION ${ombrix_share})

ombrix_package_config(${CMAKE_BINARY_DIR})
install(FILES ${CMAKE_BINARY_DIR}/OmbrixOnefileConfig.cmake ${CMAKE_BINARY_DIR}/OmbrixOnefileConfigVersion.cmake
        DESTINATION ${ombrix_config_dir})
