# The PE reader's sources, for the host tools (CMakeLists.txt here) and the
# Windows packer (cmake/windows_packer.cmake).
set(OMBRIX_PE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/byte_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utf16_units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pe_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pe_imports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pe_exports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pe_checksum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pe_resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/version_record.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icon_group.cpp)
