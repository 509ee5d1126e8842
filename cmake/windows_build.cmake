# Windows side: the launcher library, launcher executables around payloads,
# and the Windows tests that CTest runs under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/zstd_decoder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/launcher_exe.cmake)

# Everything of the launcher but its entry. The entry object (wWinMain and
# _dowildcard, which the C runtime's start-up pulls in) is linked into
# launcher images only, so test programs can link this archive for the parts
# they test.
set(OMBRIX_WINDOWS_SOURCES
    base/fatal.cpp
    base/report_title.cpp
    base/handoff_env.cpp
    base/extraction_guard.cpp
    base/process_times.cpp
    paths/exe_path.cpp
    paths/long_path_calls.cpp
    paths/template_platform_windows.cpp
    paths/template_folder.cpp
    payload/read_payload.cpp
    payload/extract.cpp
    payload/run_ahead.cpp
    payload/directory_cache.cpp
    folders/folder_kind.cpp
    folders/tree_walk.cpp
    folders/remove_tree.cpp
    folders/run_mark.cpp
    folders/run_folder_fill.cpp
    folders/run_folder_made.cpp
    folders/run_folder_removal.cpp
    folders/background_work.cpp
    folders/sweep_abandoned.cpp
    folders/folder_hold.cpp
    folders/kept_stamp.cpp
    folders/kept_use.cpp
    folders/kept_complete.cpp
    folders/kept_siblings.cpp
    folders/kept_location.cpp
    folders/kept_folder.cpp
    process/application_start.cpp
    process/missing_dll.cpp
    process/launch_child.cpp
    process/unpacked_signal.cpp
    process/child_handle.cpp
    process/cleanup.cpp
    process/launcher_kind.cpp
    process/session_end_window.cpp
    launcher/role.cpp
    launcher/cached_run.cpp
)

set(launcher_compile_options -O2 -fno-exceptions -fno-rtti)
set(launcher_definitions UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 __USE_MINGW_ANSI_STDIO=0)

# The pure logic, compiled once: its own archive for the unit tests, and the
# same objects inside the launcher archive.
add_library(ombrix_pure_objects OBJECT ${OMBRIX_PURE_SOURCES})
target_include_directories(ombrix_pure_objects PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(ombrix_pure_objects PUBLIC ${launcher_definitions})
target_compile_options(ombrix_pure_objects PRIVATE ${launcher_compile_options})
target_link_libraries(ombrix_pure_objects PUBLIC zstd_decoder)
add_library(ombrix_pure STATIC $<TARGET_OBJECTS:ombrix_pure_objects>)
target_include_directories(ombrix_pure PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(ombrix_pure PUBLIC ${launcher_definitions})
target_link_libraries(ombrix_pure PUBLIC zstd_decoder)

# The whole launcher in one archive: the pure logic's objects and the
# Windows parts, so that an image links its entry, this archive and the
# decoder.
add_library(ombrix_launcher STATIC ${OMBRIX_WINDOWS_SOURCES} $<TARGET_OBJECTS:ombrix_pure_objects>)
target_include_directories(ombrix_launcher PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(ombrix_launcher PUBLIC ${launcher_definitions})
target_compile_options(ombrix_launcher PRIVATE ${launcher_compile_options})
target_link_libraries(ombrix_launcher PUBLIC zstd_decoder shell32 user32 kernel32)

# ombrix_launcher_entry(<target> [<definition>...] [SOURCES <file>...])
# The entry, for stub images only (through a kit), compiled as the launcher
# is, with the extra definitions for a benchmark variant or a launcher
# kind; its OMBRIX_ENTRY_DEFINITIONS property keeps them for the kinds'
# own. SOURCES are launcher sources (relative to the project) compiled again
# with the definitions beside it: linked before the launcher's library,
# their objects stand in for the library's.
function(ombrix_launcher_entry target)
    cmake_parse_arguments(arg "" "" "SOURCES" ${ARGN})
    list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
    add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/launcher/main.cpp ${arg_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE ${launcher_definitions} ${arg_UNPARSED_ARGUMENTS})
    target_compile_options(${target} PRIVATE ${launcher_compile_options})
    target_link_libraries(${target} PRIVATE zstd_decoder)
    set_target_properties(${target} PROPERTIES OMBRIX_ENTRY_DEFINITIONS "${arg_UNPARSED_ARGUMENTS}")
endfunction()
ombrix_launcher_entry(ombrix_launcher_main)

# The stub images' room for the image's constants and the payload's place
# (resources/stub_data.S), linked into stubs only.
enable_language(ASM)
add_library(ombrix_stub_data OBJECT ${PROJECT_SOURCE_DIR}/resources/stub_data.S)
target_include_directories(ombrix_stub_data PRIVATE ${PROJECT_SOURCE_DIR})

# The kit ombrix-pack writes executables from, and ombrix_add_onefile().
include(${CMAKE_CURRENT_LIST_DIR}/ombrix_onefile.cmake)
if(NOT OMBRIX_TESTS)
    return()
endif()

# GoogleTest for the target, from Debian's sources.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
ombrix_third_party(gtest gtest_main)

# The packer for Windows, and the zip of it with the kit.
include(${CMAKE_CURRENT_LIST_DIR}/windows_packer.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/win64_zip.cmake)

include(${PROJECT_SOURCE_DIR}/tests/windows_tests.cmake)
add_subdirectory(tests/windows)
foreach(optional tests/reliability tests/abandoned tests/cache tests/contract tests/console tests/session tests/splash
                 tests/desktop tests/packaging tests/install bench/windows examples)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${optional}/CMakeLists.txt)
        add_subdirectory(${optional})
    endif()
endforeach()
