# The warnings this project's own code is built with, as errors, in every
# build: host, Windows, sanitizers, fuzzers, benchmarks, the install and
# the Debian package, the kit's stub images and the test programs. The top
# CMakeLists.txt includes this file before any target, so every target
# takes them by default; third-party code (libzstd's sources, GoogleTest,
# Lua) is marked with ombrix_third_party() and builds with its own
# settings, as stb's header does by being included as a system header
# (tools/ombrix-pack/sources.cmake). Programs compiled by a custom command
# (tests/image's tiny image, the packer tests' fixtures, the benchmarks'
# trivial program) take OMBRIX_WARNING_FLAGS too.
#
# Beyond -Wall -Wextra, each flag is here for a fault it finds:
#   -Wshadow          a name declared again in an inner scope, so a check or
#                     a store meant for the outer one misses it
#   -Wcast-qual       a cast that drops const: the payload and the image's
#                     constants sit in read-only pages, a write through one
#                     crashes
#   -Wformat=2        formats checked through the printf-like helpers too,
#                     and a format that is no literal
#   -Wundef           an #if on a name never defined (a misspelt build
#                     switch) reads as 0 without a word
#   -Wlogical-op      && or || whose sides repeat or exclude each other (a
#                     console event that is Ctrl+C and Ctrl+Break at once),
#                     GCC only
#   -Wduplicated-cond, -Wduplicated-branches
#                     an else-if that repeats a condition, an if or ?: whose
#                     arms are the same: copied code not edited, GCC only
# Left out: -Wnull-dereference, whose GCC findings follow what the
# optimiser happened to inline (tried on the whole tree it flagged dozens of
# places in libzstd, GoogleTest and Lua, none a fault, and in this project's
# code only the test application's deliberate crash); -Wconversion and
# -Wsign-conversion, which would ask for a cast at every size computation
# and hide more than they find.
include_guard(GLOBAL)

set(OMBRIX_WARNING_FLAGS -Wall -Wextra -Wshadow -Wcast-qual -Wformat=2 -Wundef)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # clang has none of these; it would warn about each unknown option.
    list(APPEND OMBRIX_WARNING_FLAGS -Wlogical-op -Wduplicated-cond -Wduplicated-branches)
endif()
if(OMBRIX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Under ASan GCC's guesses of what may be used uninitialized go wrong
    # (in libstdc++'s std::function inside std::regex, at -O1), as its manual
    # warns; the ordinary builds of the same code keep the warning.
    list(APPEND OMBRIX_WARNING_FLAGS -Wno-maybe-uninitialized)
endif()
list(APPEND OMBRIX_WARNING_FLAGS -Werror)

add_compile_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:OMBRIX_THIRD_PARTY>>>:${OMBRIX_WARNING_FLAGS}>")

# ombrix_third_party(<target>...)
# Builds the targets without this project's warnings: code not written
# here, whose warnings are its authors' to fix.
function(ombrix_third_party)
    set_target_properties(${ARGN} PROPERTIES OMBRIX_THIRD_PARTY ON)
endfunction()
