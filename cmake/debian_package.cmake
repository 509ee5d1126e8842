# The Debian package of the install (scripts/package.sh): CPack's DEB
# generator over both build trees, the host one (packer, CMake package,
# toolchain file) and the Windows one (the kit). The packer needs only
# libzstd; the cross toolchain, which building an application DLL needs,
# is recommended, Wine and CMake suggested.
set(OMBRIX_WINDOWS_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/windows" CACHE PATH
    "the Windows build tree whose kit the package carries")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrix-onefile)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ombrix-onefile maintainers <maintainers@ombrix-onefile.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-file launcher for Windows applications, and its packer")
set(CPACK_PACKAGE_DESCRIPTION
    "ombrix-pack packs a 64-bit Windows application (an ordinary program as it is, or a DLL exporting run_code,\n and its folder) into one executable that unpacks and runs it. Includes the launcher kit, a CMake package and a toolchain file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1, libstdc++6 (>= 12), libzstd1 (>= 1.5.4)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64, mingw-w64-x86-64-dev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine64, cmake (>= 3.20)")
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};ombrix_onefile;ALL;/"
    "${OMBRIX_WINDOWS_BUILD_DIR};ombrix_onefile;ALL;/")
set(CPACK_STRIP_FILES bin/ombrix-pack bin/ombrix-pe-inspect)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/build)
include(CPack)
