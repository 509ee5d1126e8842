# Native (Linux) side: the packer, unit tests of the pure logic, benchmarks
# and fuzzers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
if(OMBRIX_TESTS)
    find_package(GTest REQUIRED)
endif()

# Everything native below is built under ASan and UBSan with this on
# (scripts/sanitize.sh), so a stray read or undefined step fails its test.
option(OMBRIX_SANITIZE "Build the native code with -fsanitize=address,undefined" OFF)
if(OMBRIX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
# The same with ThreadSanitizer instead (scripts/sanitize.sh runs the logic
# that threads share under it: the writers' queue and loop, the thread
# running ahead); it can't be combined with the others.
option(OMBRIX_SANITIZE_THREAD "Build the native code with -fsanitize=thread" OFF)
if(OMBRIX_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# What runs a Windows program here: the emulator the Windows tree's toolchain
# file names (cmake/mingw-w64-x86_64.cmake).
set(OMBRIX_WINDOWS_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run CACHE FILEPATH "runs Windows programs (Wine)")

find_package(Threads REQUIRED)

add_library(ombrix_pure STATIC ${OMBRIX_PURE_SOURCES})
target_include_directories(ombrix_pure PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrix_pure PUBLIC PkgConfig::ZSTD Threads::Threads)

add_subdirectory(tools)
add_subdirectory(tools/pe-inspect)
if(NOT OMBRIX_TESTS)
    return()
endif()
add_subdirectory(tests/support)
add_subdirectory(tests/host)
add_subdirectory(tests/packer)
add_subdirectory(tests/image)
add_subdirectory(tests/setup)
foreach(optional bench fuzz)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${optional}/CMakeLists.txt)
        add_subdirectory(${optional})
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)
