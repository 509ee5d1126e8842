# What every folder of Windows tests builds its programs and packed
# executables with; included once by cmake/windows_build.cmake before those
# folders, so the functions, the host tools and e2e_bin serve them all.

# The folder every Windows test program and packed executable is written
# to, beside each other as a user's would be.
set(e2e_bin ${CMAKE_BINARY_DIR}/e2e)

# windows_test_program(<target> <source>...)
# A test program in e2e_bin, its runtime linked in as the launcher's is.
function(windows_test_program target)
    add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${e2e_bin})
    target_link_options(${target} PRIVATE -static)
endfunction()

# windows_test_dll(<target> <source>)
# A test DLL named <target>.dll in e2e_bin, its runtime linked in.
function(windows_test_dll target source)
    add_library(${target} SHARED ${source})
    set_target_properties(${target} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${e2e_bin})
    target_link_options(${target} PRIVATE -static)
endfunction()

# display_tools_present(<name> <result>)
# Tests on a virtual display need Xvfb and ImageMagick's import. Where one
# is missing, <result> is false and a test named <name>_tools_present fails
# saying so: the suite never passes without them.
function(display_tools_present name result)
    find_program(OMBRIX_XVFB Xvfb)
    find_program(OMBRIX_IMPORT import)
    if(OMBRIX_XVFB AND OMBRIX_IMPORT)
        set(${result} TRUE PARENT_SCOPE)
        return()
    endif()
    add_test(NAME ${name}_tools_present
             COMMAND sh -c "echo 'the ${name} test cannot run: Xvfb or ImageMagick import not found (run scripts/setup.sh)' >&2; exit 1")
    set(${result} FALSE PARENT_SCOPE)
endfunction()

# The host build's tools: the packer, which makes every launcher image.
set(OMBRIX_PACK "" CACHE FILEPATH "the host build's ombrix-pack")
if(NOT EXISTS "${OMBRIX_PACK}")
    message(FATAL_ERROR "OMBRIX_PACK must name the host build's ombrix-pack (scripts/test.sh passes it)")
endif()
# Damaged and unusual payloads come from the host build's
# make_test_payload (tests/support), which writes them through the
# launcher's own format module.
get_filename_component(host_tools_dir "${OMBRIX_PACK}" DIRECTORY)
set(OMBRIX_MAKE_TEST_PAYLOAD "${host_tools_dir}/../tests/support/make_test_payload" CACHE FILEPATH
    "the host build's make_test_payload")
# Damaged payloads become executables through the host build's
# wrap_unchecked, the packer's code without the payload's check.
set(OMBRIX_WRAP_UNCHECKED "${host_tools_dir}/../tests/support/wrap_unchecked" CACHE FILEPATH
    "the host build's wrap_unchecked")
foreach(tool OMBRIX_MAKE_TEST_PAYLOAD OMBRIX_WRAP_UNCHECKED)
    if(NOT EXISTS "${${tool}}")
        message(FATAL_ERROR "${tool} must name the host build's test tool; not found: ${${tool}} "
                            "(build the host side first)")
    endif()
endforeach()

# made_payload(<name> <make_test_payload argument>...)
# <name>.payload in the calling folder's build folder, written by
# make_test_payload around the test applications of tests/windows.
function(made_payload name)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.payload
        COMMAND ${OMBRIX_MAKE_TEST_PAYLOAD} ${CMAKE_CURRENT_BINARY_DIR}/${name}.payload ${ARGN}
        DEPENDS ${OMBRIX_MAKE_TEST_PAYLOAD} testapp noexport
        VERBATIM)
endfunction()

# e2e_launcher(<name> [ombrix_launcher_exe argument...])
# <name>.exe in the e2e folder, packed around <name>.payload as users' images
# are (UNCHECKED for payloads the packer did not make).
function(e2e_launcher name)
    ombrix_launcher_exe(${name} PAYLOAD ${CMAKE_CURRENT_BINARY_DIR}/${name}.payload OUTPUT_DIRECTORY ${e2e_bin}
                        ${ARGN})
endfunction()
