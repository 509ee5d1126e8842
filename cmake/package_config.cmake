# ombrix_package_config(<dir>)
# The CMake package's two files in <dir>, for lib/cmake/OmbrixOnefile of an
# install (install.cmake) or of the zip for Windows (win64_zip.cmake).
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

function(ombrix_package_config dir)
    set(OMBRIX_CONFIG_TO_PREFIX ../../..)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/OmbrixOnefileConfig.cmake.in ${dir}/OmbrixOnefileConfig.cmake @ONLY)
    write_basic_package_version_file(${dir}/OmbrixOnefileConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                     COMPATIBILITY SameMinorVersion)
endfunction()
