# The inspector's report, for the host tool (CMakeLists.txt here) and the
# inspector for Windows (cmake/windows_packer.cmake).
set(OMBRIX_PE_INSPECT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text_out.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icon_resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/report.cpp)
