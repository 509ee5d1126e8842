# Single-file executables from a CMake project that cross-builds for Windows.
#
#   ombrix_add_onefile(<target>
#       PROGRAM <exe-target-or-file>       an ordinary program, packed as it
#                                          is, started by the kit's runner
#     | MODULE <dll-target-or-file>        or the DLL exporting run_code
#       [DIRECTORIES <dir>...]             folders whose contents are packed
#                                          at the root, beside the program
#                                          or the module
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
#       [INTERNAL_NAME <text>] [ICON <file.ico>] [MANIFEST <file>] [SPLASH <file.png>]
#       [LEVEL <1..22>] [STRICT] [EXTRACT_TO <template>] [CACHE] [ALLOW_SHARED_ROOT] [CONSOLE])
#
# adds <target>_pack, built by default, that runs `ombrix-pack -o`, and
# <target>, the executable it writes as an executable target: so
# add_test(NAME ... COMMAND <target> ...) runs it through the
# cross-compiling emulator (Wine here), $<TARGET_FILE:<target>> is its
# path, as is its property OMBRIX_ONEFILE_EXE. VERSION is
# the application's version (--app-version); MANIFEST the application's
# own manifest in place of the launcher's (--manifest); STRICT makes a DLL imported
# from nowhere an error (--strict); EXTRACT_TO and CACHE choose where and
# how the launcher unpacks (--extract-to, --cache); CONSOLE makes a console
# program of it (--console); SPLASH is the picture shown while a windowed
# one unpacks (--splash). The packer writes a dependency file of
# every file and folder it read (--depfile), so the build tool packs again
# when the module, any packed file, a folder's list of files, the icon, the
# kit or the packer changes, with Ninja and with Makefiles alike. It needs
#   OMBRIX_PACK     the host build's ombrix-pack
#   OMBRIX_KIT_DIR  the kit folder; inside this project the Windows build
#                   assembles it (target ombrix_kit) beside OMBRIX_PACK, in
#                   <its folder>/../share/ombrix-onefile/kit, where the
#                   packer finds it by itself, and this is the default.
#
# Inside this project's Windows build, this file also assembles the kit: a
# stub image per launcher kind, linked by resources/launcher.link, the
# manifest and the default icon, which is all ombrix-pack needs.
include_guard(GLOBAL)

set(OMBRIX_PACK "" CACHE FILEPATH "the host build's ombrix-pack")

# ombrix_link_stub(<output> <kind> <entry-object-library> [<object>...])
# Links the stub image of a launcher kind by resources/launcher.link around
# the entry <entry-object-library>; further objects (a test's resources)
# follow the entry.
function(ombrix_link_stub output kind entry)
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/launcher_recipe.cmake)
    set(resources ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources)
    ombrix_link_recipe(compiler compiler)
    ombrix_link_recipe(script linker-script)
    ombrix_link_recipe(libraries library)
    ombrix_link_recipe(kind_libraries ${kind}-library)
    list(PREPEND libraries ${kind_libraries})
    list(TRANSFORM libraries PREPEND -l)
    ombrix_kind_link_flags(flags ${kind})
    get_filename_component(dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${compiler} ${flags} -T ${resources}/${script} $<TARGET_OBJECTS:${entry}> ${ARGN}
                $<TARGET_OBJECTS:ombrix_stub_data> $<TARGET_FILE:ombrix_launcher> $<TARGET_FILE:zstd_decoder>
                ${libraries} -o ${output}
        DEPENDS ${entry} $<TARGET_OBJECTS:${entry}> ${ARGN} ombrix_stub_data $<TARGET_OBJECTS:ombrix_stub_data>
                ombrix_launcher zstd_decoder ${OMBRIX_LINK_RECIPE} ${resources}/${script}
        COMMENT "Linking the ${kind} stub image ${output}"
        VERBATIM COMMAND_EXPAND_LISTS)
endfunction()

# ombrix_kit_module_file(<out-var> <module>)
# The file name of a module of the kit: the runner's is the one
# resources/runner_program.h names, which the packer reads it by.
function(ombrix_kit_module_file out module)
    file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/runner_program.h line
         REGEX "^#define OMBRIX_RUNNER_FILE ")
    string(REGEX REPLACE "^#define OMBRIX_RUNNER_FILE \"([^\"]+)\".*" "\\1" file "${line}")
    if(NOT module STREQUAL "runner" OR NOT file)
        message(FATAL_ERROR "resources/launcher.link names module ${module}, whose file is unknown")
    endif()
    set(${out} ${file} PARENT_SCOPE)
endfunction()

# ombrix_link_module(<output> <module>)
# Links the kit's DLL <module> by resources/launcher.link: its own sources,
# compiled as the launcher is, and the launcher's library.
function(ombrix_link_module output module)
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/launcher_recipe.cmake)
    ombrix_link_recipe(compiler compiler)
    ombrix_link_recipe(sources ${module}-source)
    ombrix_link_recipe(libraries library)
    ombrix_link_recipe(module_libraries ${module}-library)
    list(PREPEND libraries ${module_libraries})
    list(TRANSFORM libraries PREPEND -l)
    list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../)
    ombrix_kind_link_flags(flags ${module})
    # Compiled once, however many kits link it.
    set(objects ombrix_module_${module})
    if(NOT TARGET ${objects})
        add_library(${objects} OBJECT ${sources})
        target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR})
        target_compile_definitions(${objects} PRIVATE ${launcher_definitions})
        target_compile_options(${objects} PRIVATE ${launcher_compile_options})
    endif()
    get_filename_component(dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${compiler} ${flags} $<TARGET_OBJECTS:${objects}> $<TARGET_FILE:ombrix_launcher> ${libraries}
                -o ${output}
        DEPENDS ${objects} $<TARGET_OBJECTS:${objects}> ombrix_launcher ${OMBRIX_LINK_RECIPE}
        COMMENT "Linking the kit's ${module} ${output}"
        VERBATIM COMMAND_EXPAND_LISTS)
endfunction()

# ombrix_assemble_kit(<target> <dir> <entry-object-library> [ALL])
# Links into <dir> the stub image <kind>.stub of every launcher kind the
# recipe names, each around the entry <entry-object-library> (made by
# ombrix_launcher_entry), or, for a kind with definitions of its own,
# around the same entry compiled with them too, with the kind's own builds
# of launcher sources, then every module the recipe names (the runner),
# and copies the manifest and the default icon beside them. The target's
# OMBRIX_KIT_DIR property is <dir>; <dir>/kit.stamp changes whenever a file
# of the kit does.
function(ombrix_assemble_kit target dir entry)
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/launcher_recipe.cmake)
    ombrix_link_recipe(kinds kind)
    set(stubs "")
    foreach(kind IN LISTS kinds)
        ombrix_link_recipe(kind_definitions ${kind}-define)
        ombrix_link_recipe(kind_sources ${kind}-source)
        set(kind_entry ${entry})
        if(kind_definitions)
            set(kind_entry ${entry}_${kind})
            get_target_property(entry_definitions ${entry} OMBRIX_ENTRY_DEFINITIONS)
            ombrix_launcher_entry(${kind_entry} ${entry_definitions} ${kind_definitions} SOURCES ${kind_sources})
        endif()
        ombrix_link_stub(${dir}/${kind}.stub ${kind} ${kind_entry})
        list(APPEND stubs ${dir}/${kind}.stub)
    endforeach()
    ombrix_link_recipe(modules module)
    foreach(module IN LISTS modules)
        ombrix_kit_module_file(file ${module})
        ombrix_link_module(${dir}/${file} ${module})
        list(APPEND stubs ${dir}/${file})
    endforeach()
    set(kit_files launcher.manifest ombrix.ico)
    list(TRANSFORM kit_files PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/)
    add_custom_command(OUTPUT ${dir}/kit.stamp
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kit_files} ${dir}
        COMMAND ${CMAKE_COMMAND} -E touch ${dir}/kit.stamp
        DEPENDS ${stubs} ${kit_files}
        VERBATIM)
    add_custom_target(${target} ${ARGN} DEPENDS ${dir}/kit.stamp)
    set_target_properties(${target} PROPERTIES OMBRIX_KIT_DIR ${dir})
endfunction()

if(TARGET ombrix_launcher AND TARGET zstd_decoder AND NOT TARGET ombrix_kit)
    # Beside the host build's packer, where it looks for its kit.
    get_filename_component(ombrix_pack_dir "${OMBRIX_PACK}" DIRECTORY)
    get_filename_component(OMBRIX_KIT_DIR "${ombrix_pack_dir}/../share/ombrix-onefile/kit" ABSOLUTE)
    ombrix_assemble_kit(ombrix_kit ${OMBRIX_KIT_DIR} ombrix_launcher_main ALL)
else()
    set(OMBRIX_KIT_DIR "" CACHE PATH "the folder ombrix-pack writes executables from")
endif()

function(ombrix_add_onefile target)
    set(flag_keywords "STRICT;CACHE;ALLOW_SHARED_ROOT;CONSOLE")
    cmake_parse_arguments(arg "${flag_keywords}" "PROGRAM;MODULE;OUTPUT;COMPANY;PRODUCT;VERSION;INTERNAL_NAME;ICON;MANIFEST;SPLASH;LEVEL;EXTRACT_TO"
                          "DIRECTORIES;ADD;DEPENDS" ${ARGN})
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "ombrix_add_onefile(${target}): unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(arg_PROGRAM AND arg_MODULE)
        message(FATAL_ERROR "ombrix_add_onefile(${target}): give PROGRAM or MODULE, not both")
    endif()
    if(arg_PROGRAM)
        set(arg_MODULE ${arg_PROGRAM})
    endif()
    if(NOT arg_MODULE)
        message(FATAL_ERROR "ombrix_add_onefile(${target}): PROGRAM (an executable) or MODULE (a DLL exporting "
                            "run_code) is required")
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
    # Keywords that are one packer option each, KEYWORD:option; a flag
    # keyword gives the option alone, ICON, MANIFEST and SPLASH an absolute path.
    foreach(pair COMPANY:--company PRODUCT:--product VERSION:--app-version INTERNAL_NAME:--internal-name LEVEL:--level
                 EXTRACT_TO:--extract-to ICON:--icon MANIFEST:--manifest SPLASH:--splash STRICT:--strict CACHE:--cache
                 ALLOW_SHARED_ROOT:--allow-shared-root CONSOLE:--console)
        string(REPLACE ":" ";" pair "${pair}")
        list(GET pair 0 key)
        list(GET pair 1 flag)
        if(key IN_LIST flag_keywords)
            if(arg_${key})
                list(APPEND options ${flag})
            endif()
        elseif(DEFINED arg_${key})
            set(value "${arg_${key}}")
            if(key STREQUAL "ICON" OR key STREQUAL "MANIFEST" OR key STREQUAL "SPLASH")
                get_filename_component(value "${value}" ABSOLUTE)
            endif()
            list(APPEND options ${flag} "${value}")
        endif()
    endforeach()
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

    # The target depends on a stamp beside the output, not on the output:
    # CMake takes a dependency on "<dir>/<name>.exe" for one on a target
    # named <name>, such as the executable target below with the default
    # OUTPUT, and would then drop the command.
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.onefile.stamp)
    add_custom_command(OUTPUT ${arg_OUTPUT} ${stamp}
        COMMAND ${OMBRIX_PACK} ${options} -o ${arg_OUTPUT} -- ${inputs}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${depends}
        DEPFILE ${depfile}
        COMMENT "Packing ${arg_OUTPUT}"
        VERBATIM)
    add_custom_target(${target}_pack ALL DEPENDS ${stamp})
    # What the pack writes, known as an executable (imported: CMake builds
    # it through the custom command above, never links it). GLOBAL, so
    # that tests anywhere in the project can name it.
    add_executable(${target} IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${arg_OUTPUT} OMBRIX_ONEFILE_EXE ${arg_OUTPUT})
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
    endif()
endfunction()
