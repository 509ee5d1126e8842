# ombrix-pack.exe: the packer for Windows, from the same sources as the
# host's (tools/ombrix-pack/sources.cmake) with the Windows file layer, and
# the zstd encoder from the same source tree as the launcher's decoder,
# multi-threaded as the host's libzstd. In bin/, as installed: the kit goes
# to share/ombrix-onefile/kit beside it (scripts/package.sh's zip).
include(${PROJECT_SOURCE_DIR}/tools/ombrix-pack/sources.cmake)
include(${PROJECT_SOURCE_DIR}/tools/pe/sources.cmake)

add_library(zstd_packer STATIC ${zstd_common_sources} ${zstd_compress_sources} ${zstd_decompress_sources})
target_include_directories(zstd_packer PUBLIC "${zstd_lib}")
target_compile_definitions(zstd_packer PRIVATE ZSTD_MULTITHREAD=1 ZSTD_LEGACY_SUPPORT=0 XXH_NAMESPACE=ZSTD_)
target_compile_options(zstd_packer PRIVATE -O2)
ombrix_third_party(zstd_packer)

# The launcher's pure code and the PE reader as an archive, so that the
# packer takes only what it uses of them.
add_library(ombrix_pack_shared STATIC ${OMBRIX_PURE_SOURCES} ${OMBRIX_PE_SOURCES})
target_include_directories(ombrix_pack_shared PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(ombrix_pack_shared PUBLIC UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_compile_options(ombrix_pack_shared PRIVATE -O2)
target_link_libraries(ombrix_pack_shared PUBLIC zstd_packer)

# Everything of the packer but its main, for its Windows tests too.
add_library(ombrix_pack_core STATIC ${OMBRIX_PACK_SOURCES} ${OMBRIX_PACK_WINDOWS_SOURCES})
target_include_directories(ombrix_pack_core PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_compile_definitions(ombrix_pack_core PRIVATE "OMBRIX_PACK_VERSION=\"${PROJECT_VERSION}\"")
target_compile_options(ombrix_pack_core PRIVATE -O2)
target_link_libraries(ombrix_pack_core PUBLIC ombrix_pack_shared)

add_executable(ombrix-pack ${PROJECT_SOURCE_DIR}/tools/ombrix-pack/cli/main_windows.cpp)
target_compile_options(ombrix-pack PRIVATE -O2)
target_link_options(ombrix-pack PRIVATE -static -municode)
target_link_libraries(ombrix-pack PRIVATE ombrix_pack_core)
set_target_properties(ombrix-pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# ombrix-pe-inspect.exe: the inspector for Windows, from the host tool's
# sources over the same PE reader, beside the packer in the zip.
include(${PROJECT_SOURCE_DIR}/tools/pe-inspect/sources.cmake)
add_executable(ombrix-pe-inspect ${OMBRIX_PE_INSPECT_SOURCES} ${PROJECT_SOURCE_DIR}/tools/pe-inspect/main.cpp)
target_compile_options(ombrix-pe-inspect PRIVATE -O2 -Wall -Wextra)
target_link_options(ombrix-pe-inspect PRIVATE -static -municode)
target_link_libraries(ombrix-pe-inspect PRIVATE ombrix_pack_shared)
set_target_properties(ombrix-pe-inspect PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
