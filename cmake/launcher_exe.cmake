# ombrix_launcher_exe(<target> PAYLOAD <file> [UNCHECKED] [EXCLUDE_FROM_ALL]
#                     [OUTPUT_DIRECTORY <dir>] [KIT <kit-target>]
#                     [COMPANY <text>] [PRODUCT <text>] [VERSION <A.B.C.D>]
#                     [PACK_OPTIONS <option>...])
# A launcher image around a payload file for the tests and benchmarks, made
# the way users' images are made: `ombrix-pack -o --payload` from the kit.
# UNCHECKED wraps a deliberately damaged payload through the test driver
# wrap_unchecked (tests/support), the packer's own code without the
# payload's check; PACK_OPTIONS go to the packer as they are (--cache,
# --extract-to TEMPLATE). Defaults: the current binary folder, the kit
# ombrix_kit, company "Ombrix Test", product <target>, version 1.0.0.0.
# The image is <dir>/<target>.exe, made by the custom target <target>.
function(ombrix_launcher_exe target)
    cmake_parse_arguments(arg "UNCHECKED;EXCLUDE_FROM_ALL" "PAYLOAD;OUTPUT_DIRECTORY;KIT;COMPANY;PRODUCT;VERSION"
                          "PACK_OPTIONS"
                          ${ARGN})
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_PAYLOAD)
        message(FATAL_ERROR "ombrix_launcher_exe(${target}): needs PAYLOAD <file>, got ${ARGN}")
    endif()
    set(defaults OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" KIT ombrix_kit COMPANY "Ombrix Test"
                 PRODUCT "${target}" VERSION 1.0.0.0)
    while(defaults)
        list(POP_FRONT defaults key value)
        if(NOT DEFINED arg_${key})
            set(arg_${key} "${value}")
        endif()
    endwhile()
    get_target_property(kit_dir ${arg_KIT} OMBRIX_KIT_DIR)
    set(packer ${OMBRIX_PACK})
    if(arg_UNCHECKED)
        set(packer ${OMBRIX_WRAP_UNCHECKED})
    endif()
    set(all ALL)
    if(arg_EXCLUDE_FROM_ALL)
        set(all "")
    endif()
    set(exe ${arg_OUTPUT_DIRECTORY}/${target}.exe)
    add_custom_command(OUTPUT ${exe}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_OUTPUT_DIRECTORY}
        COMMAND ${packer} --kit ${kit_dir} --payload ${arg_PAYLOAD}
                --company ${arg_COMPANY} --product ${arg_PRODUCT} --app-version ${arg_VERSION} ${arg_PACK_OPTIONS}
                -o ${exe}
        DEPENDS ${arg_PAYLOAD} ${packer} ${arg_KIT} ${kit_dir}/kit.stamp
        COMMENT "Packing ${exe}"
        VERBATIM)
    add_custom_target(${target} ${all} DEPENDS ${exe})
endfunction()
