# The zip for Windows users (scripts/package.sh copies it to
# build/ombrix-onefile-VERSION-win64.zip; the packaging test windows_packer
# unpacks it): a prefix of its own, as an install lays one out,
#
#   ombrix-onefile-VERSION-win64/bin/ombrix-pack.exe, bin/ombrix-pe-inspect.exe
#   ombrix-onefile-VERSION-win64/share/ombrix-onefile/kit/...       the kit
#   ombrix-onefile-VERSION-win64/share/ombrix-onefile/cmake/ombrix_onefile.cmake
#   ombrix-onefile-VERSION-win64/lib/cmake/OmbrixOnefile/...        the CMake package
#   ombrix-onefile-VERSION-win64/share/doc/ombrix-onefile/copyright  the licences, as the install has them
#   ombrix-onefile-VERSION-win64/THIRD-PARTY-NOTICES.txt            what to ship with every packed exe
#   ombrix-onefile-VERSION-win64/examples/hello/...                  the example, a project of its own
#   ombrix-onefile-VERSION-win64/README.md                           docs/windows.md, the guide for Windows users
#   ombrix-onefile-VERSION-win64/LICENSE, docs/
#
# Files dated 2000-01-01, so the same build gives the same zip.
include(${CMAKE_CURRENT_LIST_DIR}/package_config.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/copyright_file.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_notices.cmake)

set(win64_name ombrix-onefile-${PROJECT_VERSION}-win64)
set(win64_stage ${CMAKE_BINARY_DIR}/win64)
set(win64_root ${win64_stage}/${win64_name})
set(OMBRIX_WIN64_ZIP ${CMAKE_BINARY_DIR}/${win64_name}.zip)
ombrix_package_config(${CMAKE_BINARY_DIR}/win64-package)
ombrix_copyright_file(${CMAKE_BINARY_DIR}/win64-package/copyright)
ombrix_third_party_notices(${CMAKE_BINARY_DIR}/win64-package/THIRD-PARTY-NOTICES.txt)
file(GLOB win64_docs ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
set(win64_example ${PROJECT_SOURCE_DIR}/examples/hello)
file(GLOB_RECURSE win64_example_files CONFIGURE_DEPENDS ${win64_example}/*)
add_custom_command(OUTPUT ${OMBRIX_WIN64_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${win64_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${win64_root}/bin ${win64_root}/share/ombrix-onefile/cmake
            ${win64_root}/lib/cmake/OmbrixOnefile ${win64_root}/docs ${win64_root}/share/doc/ombrix-onefile
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ombrix-pack> $<TARGET_FILE:ombrix-pe-inspect> ${win64_root}/bin
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${OMBRIX_KIT_DIR} ${win64_root}/share/ombrix-onefile/kit
    COMMAND ${CMAKE_COMMAND} -E rm -f ${win64_root}/share/ombrix-onefile/kit/kit.stamp
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/cmake/ombrix_onefile.cmake
            ${win64_root}/share/ombrix-onefile/cmake
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/win64-package/OmbrixOnefileConfig.cmake
            ${CMAKE_BINARY_DIR}/win64-package/OmbrixOnefileConfigVersion.cmake ${win64_root}/lib/cmake/OmbrixOnefile
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/win64-package/copyright ${win64_root}/share/doc/ombrix-onefile
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/windows.md ${win64_root}/README.md
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/win64-package/THIRD-PARTY-NOTICES.txt
            ${win64_root}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${win64_example} ${win64_root}/examples/hello
    COMMAND ${CMAKE_COMMAND} -E copy ${win64_docs} ${win64_root}/docs
    COMMAND ${CMAKE_COMMAND} -E chdir ${win64_stage} ${CMAKE_COMMAND} -E tar cf ${OMBRIX_WIN64_ZIP} --format=zip
            --mtime=2000-01-01 ${win64_name}
    DEPENDS ombrix-pack ombrix-pe-inspect ombrix_kit ${OMBRIX_KIT_DIR}/kit.stamp
            ${PROJECT_SOURCE_DIR}/cmake/ombrix_onefile.cmake ${PROJECT_SOURCE_DIR}/cmake/OmbrixOnefileConfig.cmake.in
            ${win64_docs} ${win64_example_files} ${PROJECT_SOURCE_DIR}/LICENSE
            ${CMAKE_BINARY_DIR}/win64-package/copyright ${CMAKE_BINARY_DIR}/win64-package/THIRD-PARTY-NOTICES.txt
    COMMENT "Zipping ${win64_name}.zip"
    VERBATIM)
add_custom_target(ombrix_win64_zip ALL DEPENDS ${OMBRIX_WIN64_ZIP})
