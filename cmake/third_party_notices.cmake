# ombrix_third_party_notices(<output>)
# Writes THIRD-PARTY-NOTICES.txt: exactly the notices to ship with every
# executable ombrix-pack writes, as they are, beside it or in its about
# box. The launcher in each such executable is linked statically with the
# Zstandard decoder and the mingw-w64 runtime, whose licences ask a binary
# redistribution to reproduce their notices; the project's own zlib
# licence and GCC's runtime library exception ask for none
# (docs/application.md). The texts are licenses/' own, the files the
# copyright file (copyright_file.cmake) takes them from; CR LF line ends,
# so that every Windows editor shows the lines. The zip for Windows carries
# it at its top, an install in share/doc/ombrix-onefile.
include_guard(GLOBAL)

function(ombrix_third_party_notices output)
    set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
    # The part of the launcher, then its licence text in licenses/.
    set(parts "the Zstandard decoder, which unpacks the program's files:Zstandard.txt"
              "the mingw-w64 runtime, the program's start-up and support code:mingw-w64.txt")
    set(rule "------------------------------------------------------------------------")
    set(text "This program includes third-party software, under the licences below.\n")
    foreach(part IN LISTS parts)
        string(REGEX MATCH "^(.*):([^:]+)$" pair "${part}")
        set(what "${CMAKE_MATCH_1}")
        set(file ${source}/licenses/${CMAKE_MATCH_2})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        file(READ ${file} licence)
        string(REGEX REPLACE "\n+$" "\n" licence "${licence}")
        string(APPEND text "\n${rule}\n${what}\n${rule}\n\n${licence}")
    endforeach()
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${output} "${text}")
endfunction()
