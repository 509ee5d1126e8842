# ombrix_copyright_file(<output>)
# Writes the install's copyright file, in Debian's machine-readable format:
# which licence covers which part of what is installed, and every licence's
# full text, taken from LICENSE and licenses/ (one file each). The Debian
# package has it as /usr/share/doc/ombrix-onefile/copyright, an install and
# the Windows zip at share/doc/ombrix-onefile/copyright.
include_guard(GLOBAL)

# A text as a field's continuation lines: one space in front of each line,
# " ." for an empty one.
function(ombrix_copyright_field out path)
    file(READ ${path} text)
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(field "")
    foreach(line IN LISTS lines)
        if(line STREQUAL "")
            string(APPEND field " .\n")
        else()
            string(APPEND field " ${line}\n")
        endif()
    endforeach()
    set(${out} "${field}" PARENT_SCOPE)
endfunction()

function(ombrix_copyright_file output)
    set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
    set(gcc_licence "GPL-3+ with GCC-runtime-library exception")
    set(texts Zlib:LICENSE BSD-3-clause-Zstandard:licenses/Zstandard.txt ZPL-2.1:licenses/mingw-w64.txt
              Expat-winpthreads:licenses/winpthreads.txt "${gcc_licence}:licenses/GCC-runtime-library-exception.txt")
    set(licences "")
    foreach(pair IN LISTS texts)
        string(REPLACE ":" ";" pair "${pair}")
        list(GET pair 0 name)
        list(GET pair 1 file)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/${file})
        ombrix_copyright_field(field ${source}/${file})
        string(APPEND licences "\nLicense: ${name}\n${field}")
        if(name STREQUAL gcc_licence)
            string(APPEND licences " .\n On Debian systems the full text of the GNU General Public License\n"
                                   " version 3 is in /usr/share/common-licenses/GPL-3.\n")
        endif()
    endforeach()
    file(WRITE ${output} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ombrix-onefile
Comment: ombrix-pack and the launcher are the project's own code under the
 zlib licence. Every executable ombrix-pack writes starts from a launcher
 stub image of the kit (share/ombrix-onefile/kit/*.stub), which is
 statically linked with the Zstandard decoder, the mingw-w64 runtime's
 start-up and support code and two routines of GCC's libgcc: an
 application shipped as such an executable must carry the Zstandard and
 mingw-w64 notices below (THIRD-PARTY-NOTICES.txt beside this file, or
 at the top of the zip for Windows, holds exactly those two). ombrix-pack.exe,
 the packer for Windows, is linked statically with the whole Zstandard
 library, the mingw-w64 runtime, winpthreads and GCC's runtime libraries;
 ombrix-pe-inspect.exe, the inspector for Windows, with all but Zstandard.
 ombrix-pack for Linux links the system's libzstd, which comes with its
 own notice.

Files: *
Copyright: 2026 the ombrix-onefile authors
License: Zlib

Files: share/ombrix-onefile/kit/*.stub
Copyright: 2026 the ombrix-onefile authors
 Meta Platforms, Inc. and affiliates (Zstandard)
 2009-2016 the mingw-w64 project (the mingw-w64 runtime)
 2009 Free Software Foundation, Inc. (libgcc)
License: Zlib and BSD-3-clause-Zstandard and ZPL-2.1 and ${gcc_licence}
Comment: GCC's runtime libraries are under the GPL, version 3 or later,
 with the GCC Runtime Library Exception, version 3.1, which lets a program
 the compiler combined them with be shipped on its own terms.

Files: bin/ombrix-pack.exe
Copyright: 2026 the ombrix-onefile authors
 Meta Platforms, Inc. and affiliates (Zstandard)
 2009-2016 the mingw-w64 project (the mingw-w64 runtime)
 2011-2016 mingw-w64 project (winpthreads)
 2010 Lockless Inc. (winpthreads' pthread.h)
 2009 Free Software Foundation, Inc. (libgcc, libstdc++)
License: Zlib and BSD-3-clause-Zstandard and ZPL-2.1 and Expat-winpthreads and ${gcc_licence}

Files: bin/ombrix-pe-inspect.exe
Copyright: 2026 the ombrix-onefile authors
 2009-2016 the mingw-w64 project (the mingw-w64 runtime)
 2011-2016 mingw-w64 project (winpthreads)
 2010 Lockless Inc. (winpthreads' pthread.h)
 2009 Free Software Foundation, Inc. (libgcc, libstdc++)
License: Zlib and ZPL-2.1 and Expat-winpthreads and ${gcc_licence}
${licences}")
endfunction()
