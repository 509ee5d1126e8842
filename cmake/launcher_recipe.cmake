# ombrix_link_recipe(<out-var> <setting>)
# The values of one setting of resources/launcher.link, in order (the file
# says what each setting means). For CMake code that must link as the stub
# images are linked, without a copy of its flags.
#
# ombrix_kind_link_flags(<out-var> <kind>)
# The link flags of one launcher kind: those of every kind, then its own.
include_guard(GLOBAL)

get_filename_component(ombrix_link_recipe_path ${CMAKE_CURRENT_LIST_DIR}/../resources/launcher.link ABSOLUTE)
set(OMBRIX_LINK_RECIPE ${ombrix_link_recipe_path} CACHE INTERNAL "resources/launcher.link")

function(ombrix_link_recipe out setting)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OMBRIX_LINK_RECIPE})
    file(STRINGS ${OMBRIX_LINK_RECIPE} lines REGEX "^${setting} ")
    list(TRANSFORM lines REPLACE "^${setting} " "")
    set(${out} ${lines} PARENT_SCOPE)
endfunction()

function(ombrix_kind_link_flags out kind)
    ombrix_link_recipe(common link-flag)
    ombrix_link_recipe(own ${kind}-link-flag)
    set(${out} ${common} ${own} PARENT_SCOPE)
endfunction()
