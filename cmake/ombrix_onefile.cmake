# Single-file executables from a CMake project that cross-builds for Windows.
#
#   ombrix_add_onefile(<target>
#       MODULE <dll-target-or-file>        the DLL exporting run_code
#       [DIRECTORIES <dir>...]             folders whose contents are packed
#                                          at the root, beside the module
#       [ADD <source>=<dest>...]           a file or folder packed at <dest>
#                                          inside the archive ('/' between
#                                          folders); <source> may be a
#                                          generator expression such as
#                                          $<TARGET_FILE:plugin>
#       [DEPENDS <target-or-file>...]      built before packing (plug-ins
#                                          given through ADD, generated files)
#       [OUTPUT <name.exe>]                default: <target>.exe in the
#                                          current binary folder
#       [COMPANY <text>] [PRODUCT <text>] [VERSION <A.B.C.D>]
#       [INTERNAL_NAME <text>] [ICON <file.ico>] [LEVEL <1..22>] [STRICT]
#       [EXTRACT_TO <template>] [CACHE])
#
# adds <target>, built by default, that runs `ombrix-pack -o`. VERSION is
# the application's version (--app-version); STRICT makes a DLL imported
# from nowhere an error (--strict); EXTRACT_TO and CACHE choose where and
# how the launcher unpacks (--extract-to, --cache). The packer writes a dependency file of
# every file and folder it read (--depfile), so the build tool packs again
# when the module, any packed file, a folder's list of files, the icon, the
# kit or the packer changes, with Ninja and with Makefiles alike. It needs
#   OMBRIX_PACK     the host build's ombrix-pack
#   OMBRIX_KIT_DIR  the kit folder; inside this project the Windows build
#                   assembles it (target ombrix_kit) and this is the default.
#
# Inside this project's Windows build, this file also assembles the kit:
# ${CMAKE_BINARY_DIR}/kit with the link recipe (resources/launcher.link),
# the objects and archives it names, the payload object's form and the
# resource files, which is all ombrix-pack needs besides the mingw-w64
# tools.
include_guard(GLOBAL)

set(OMBRIX_PACK "" CACHE FILEPATH "the host build's ombrix-pack")

# ombrix_assemble_kit(<target> <dir> <entry-object-library> [ALL])
# Copies into <dir> the files of resources/launcher.link's recipe: the
# recipe itself, the payload object's form, the resource templates and icon,
# the entry object as launcher_main.o (the names the recipe links), the
# launcher archive and the decoder. The target's OMBRIX_KIT_DIR property is
# <dir>; <dir>/kit.stamp changes whenever a file of the kit does.
function(ombrix_assemble_kit target dir entry)
    set(kit_sources launcher.link payload.s.in launcher.rc.in launcher.manifest ombrix.ico)
    list(TRANSFORM kit_sources PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/)
    add_custom_command(OUTPUT ${dir}/kit.stamp
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:ombrix_launcher> $<TARGET_FILE:zstd_decoder>
                ${kit_sources} ${dir}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_OBJECTS:${entry}> ${dir}/launcher_main.o
        COMMAND ${CMAKE_COMMAND} -E touch ${dir}/kit.stamp
        DEPENDS ombrix_launcher ${entry} $<TARGET_OBJECTS:${entry}> zstd_decoder ${kit_sources}
        VERBATIM)
    add_custom_target(${target} ${ARGN} DEPENDS ${dir}/kit.stamp)
    set_target_properties(${target} PROPERTIES OMBRIX_KIT_DIR ${dir})
endfunction()

if(TARGET ombrix_launcher AND TARGET zstd_decoder AND NOT TARGET ombrix_kit)
    ombrix_assemble_kit(ombrix_kit ${CMAKE_BINARY_DIR}/kit ombrix_launcher_main ALL)
    set(OMBRIX_KIT_DIR ${CMAKE_BINARY_DIR}/kit CACHE PATH "the folder ombrix-pack links executables from")
else()
    set(OMBRIX_KIT_DIR "" CACHE PATH "the folder ombrix-pack links executables from")
endif()

function(ombrix_add_onefile target)
    cmake_parse_arguments(arg "STRICT;CACHE" "MODULE;OUTPUT;COMPANY;PRODUCT;VERSION;INTERNAL_NAME;ICON;LEVEL;EXTRACT_TO"
                          "DIRECTORIES;ADD;DEPENDS" ${ARGN})
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "ombrix_add_onefile(${target}): unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_MODULE)
        message(FATAL_ERROR "ombrix_add_onefile(${target}): MODULE is required")
    endif()
    if(NOT EXISTS "${OMBRIX_PACK}")
        message(FATAL_ERROR "ombrix_add_onefile(${target}): set OMBRIX_PACK to the host build's ombrix-pack")
    endif()
    if(NOT OMBRIX_KIT_DIR)
        message(FATAL_ERROR "ombrix_add_onefile(${target}): set OMBRIX_KIT_DIR to the kit folder")
    endif()
    if(NOT arg_OUTPUT)
        set(arg_OUTPUT ${target}.exe)
    endif()
    if(NOT IS_ABSOLUTE "${arg_OUTPUT}")
        set(arg_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${arg_OUTPUT})
    endif()

    set(depends ${OMBRIX_PACK} ${arg_DEPENDS})
    if(TARGET ${arg_MODULE})
        set(module $<TARGET_FILE:${arg_MODULE}>)
        list(APPEND depends ${arg_MODULE})
    else()
        get_filename_component(module "${arg_MODULE}" ABSOLUTE)
        list(APPEND depends ${module})
    endif()
    if(TARGET ombrix_kit)
        list(APPEND depends ombrix_kit ${OMBRIX_KIT_DIR}/kit.stamp)
    endif()
    set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.onefile.d)
    set(options --kit ${OMBRIX_KIT_DIR} --depfile ${depfile})
    foreach(pair COMPANY:--company PRODUCT:--product VERSION:--app-version INTERNAL_NAME:--internal-name LEVEL:--level
                 EXTRACT_TO:--extract-to)
        string(REPLACE ":" ";" pair "${pair}")
        list(GET pair 0 key)
        list(GET pair 1 flag)
        if(DEFINED arg_${key})
            list(APPEND options ${flag} "${arg_${key}}")
        endif()
    endforeach()
    if(arg_STRICT)
        list(APPEND options --strict)
    endif()
    if(arg_CACHE)
        list(APPEND options --cache)
    endif()
    if(arg_ICON)
        get_filename_component(icon "${arg_ICON}" ABSOLUTE)
        list(APPEND options --icon ${icon})
    endif()
    foreach(addition IN LISTS arg_ADD)
        string(FIND "${addition}" "=" equals)
        if(equals LESS 1)
            message(FATAL_ERROR "ombrix_add_onefile(${target}): ADD needs <source>=<dest>, not '${addition}'")
        endif()
        string(SUBSTRING "${addition}" 0 ${equals} source)
        math(EXPR after "${equals} + 1")
        string(SUBSTRING "${addition}" ${after} -1 destination)
        if(NOT source MATCHES "^\\$<")
            get_filename_component(source "${source}" ABSOLUTE)
        endif()
        list(APPEND options --add "${source}=${destination}")
    endforeach()
    set(inputs ${module})
    foreach(directory IN LISTS arg_DIRECTORIES)
        get_filename_component(directory "${directory}" ABSOLUTE)
        list(APPEND inputs ${directory})
    endforeach()

    add_custom_command(OUTPUT ${arg_OUTPUT}
        COMMAND ${OMBRIX_PACK} ${options} -o ${arg_OUTPUT} -- ${inputs}
        DEPENDS ${depends}
        DEPFILE ${depfile}
        COMMENT "Packing ${arg_OUTPUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${arg_OUTPUT})
endfunction()
