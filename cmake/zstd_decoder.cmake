# libzstd for the target, built from Debian's 1.5.4 sources that
# scripts/setup.sh fetches (never committed): the decoder for the launcher,
# and the encoder as well for test programs that make their own frames.
set(OMBRIX_ZSTD_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/third_party/zstd-1.5.4" CACHE PATH "libzstd 1.5.4 sources")
if(NOT EXISTS "${OMBRIX_ZSTD_SOURCE_DIR}/lib/zstd.h")
    message(FATAL_ERROR "libzstd sources not found in ${OMBRIX_ZSTD_SOURCE_DIR}: run scripts/setup.sh")
endif()
set(zstd_lib "${OMBRIX_ZSTD_SOURCE_DIR}/lib")
file(GLOB zstd_common_sources "${zstd_lib}/common/*.c")
file(GLOB zstd_decompress_sources "${zstd_lib}/decompress/*.c")
file(GLOB zstd_compress_sources "${zstd_lib}/compress/*.c")

add_library(zstd_decoder STATIC ${zstd_common_sources} ${zstd_decompress_sources})
target_include_directories(zstd_decoder PUBLIC "${zstd_lib}")
# Single-threaded, no legacy formats, no dictionary builder: only what
# streaming decompression of one current frame needs.
target_compile_definitions(zstd_decoder PRIVATE ZSTD_LEGACY_SUPPORT=0 ZSTD_MULTITHREAD=0 XXH_NAMESPACE=ZSTD_)
target_compile_options(zstd_decoder PRIVATE -O2)

add_library(zstd_encoder STATIC EXCLUDE_FROM_ALL ${zstd_compress_sources})
target_link_libraries(zstd_encoder PUBLIC zstd_decoder)
target_compile_definitions(zstd_encoder PRIVATE ZSTD_LEGACY_SUPPORT=0 XXH_NAMESPACE=ZSTD_)
target_compile_options(zstd_encoder PRIVATE -O2)
ombrix_third_party(zstd_decoder zstd_encoder)
