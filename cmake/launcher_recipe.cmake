# ombrix_link_recipe(<out-var> <setting>)
# The values of one setting of resources/launcher.link, in order (the file
# says what each setting means). For CMake code that must link as the kit
# links, without a copy of its flags.
include_guard(GLOBAL)

set(OMBRIX_LINK_RECIPE ${CMAKE_CURRENT_LIST_DIR}/../resources/launcher.link)
get_filename_component(OMBRIX_LINK_RECIPE ${OMBRIX_LINK_RECIPE} ABSOLUTE)

function(ombrix_link_recipe out setting)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OMBRIX_LINK_RECIPE})
    file(STRINGS ${OMBRIX_LINK_RECIPE} lines REGEX "^${setting} ")
    list(TRANSFORM lines REPLACE "^${setting} " "")
    set(${out} ${lines} PARENT_SCOPE)
endfunction()
