# Native (Linux) side: the packer, unit tests of the pure logic, benchmarks
# and fuzzers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
find_package(GTest REQUIRED)

add_library(ombrix_pure STATIC ${OMBRIX_PURE_SOURCES})
target_include_directories(ombrix_pure PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrix_pure PUBLIC PkgConfig::ZSTD)

add_subdirectory(tools)
add_subdirectory(tests/host)
