# ombrix_reference_resources(<object> <company> <product> <internal-name> <A.B.C.D>)
# The resources ombrix-pack writes into every launcher (version record,
# icon group, manifest), made instead by the resource compiler from
# reference_resources.rc.in with these texts, the project's icon and
# manifest: the reference the image and packaging tests hold the packer's
# resources to. Needs OMBRIX_WINDRES. The texts are named parameters, not
# keywords: a text ending in a backslash would not survive a list.
get_filename_component(ombrix_reference_dir ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)

function(ombrix_reference_resources object company product internal_name version)
    # Every text field lies inside an rc string: backslashes and quotes doubled.
    foreach(field company product internal_name)
        string(TOUPPER ${field} upper)
        string(REPLACE "\\" "\\\\" ${upper} "${${field}}")
        string(REPLACE "\"" "\"\"" ${upper} "${${upper}}")
    endforeach()
    set(VERSION_TEXT ${version})
    string(REPLACE "." "," VERSION_COMMA ${version})
    set(ICON_PATH ${ombrix_reference_dir}/../../resources/ombrix.ico)
    set(MANIFEST_PATH ${ombrix_reference_dir}/../../resources/launcher.manifest)
    configure_file(${ombrix_reference_dir}/reference_resources.rc.in ${object}.rc @ONLY)
    # The texts hold ??/-like sequences; trigraphs must stay text.
    add_custom_command(OUTPUT ${object}
        COMMAND ${OMBRIX_WINDRES} --preprocessor-arg=-Wno-trigraphs -O coff -i ${object}.rc -o ${object}
        DEPENDS ${object}.rc ${ICON_PATH} ${MANIFEST_PATH}
        VERBATIM)
endfunction()
