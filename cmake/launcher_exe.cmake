# ombrix_launcher_exe(<target> PAYLOAD <file> [COMPANY <text>] [PRODUCT <text>] [VERSION <A.B.C.D>])
# Links the launcher around a payload file: the payload becomes a constant in
# the image's read-only data, next to the build-time texts. ASCII texts only;
# ombrix-pack -o builds finished, resourced executables for any text.
enable_language(ASM)

set(OMBRIX_LAUNCHER_LINK_OPTIONS
    -municode -mwindows -static
    -Wl,--major-os-version,6,--minor-os-version,0
    -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
    -Wl,--high-entropy-va,--dynamicbase,--nxcompat,--tsaware
    "SHELL:-Xlinker --stack -Xlinker 1048576,4096" "SHELL:-Xlinker --heap -Xlinker 1048576"
    -Wl,--no-insert-timestamp
    # Sections aligned in the file as in memory: Wine then maps the image
    # instead of reading the whole payload in at every start.
    -Wl,--file-alignment,4096)

function(ombrix_launcher_exe target)
    cmake_parse_arguments(arg "" "PAYLOAD;COMPANY;PRODUCT;VERSION" "" ${ARGN})
    if(NOT arg_COMPANY)
        set(arg_COMPANY "Ombrix Test")
    endif()
    if(NOT arg_PRODUCT)
        set(arg_PRODUCT "${target}")
    endif()
    if(NOT arg_VERSION)
        set(arg_VERSION "1.0.0.0")
    endif()
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.image")
    file(MAKE_DIRECTORY "${dir}")
    file(WRITE "${dir}/payload.S.in"
        "    .section .rdata,\"dr\"\n"
        "    .globl payload_bytes\n"
        "    .balign 16\n"
        "payload_bytes:\n"
        "    .incbin \"${arg_PAYLOAD}\"\n"
        "payload_end:\n"
        "    .globl payload_length\n"
        "    .balign 8\n"
        "payload_length:\n"
        "    .quad payload_end - payload_bytes\n")
    configure_file("${dir}/payload.S.in" "${dir}/payload.S" COPYONLY)
    file(WRITE "${dir}/texts.cpp.in"
        "extern \"C\" const wchar_t company_name[] = L\"${arg_COMPANY}\";\n"
        "extern \"C\" const wchar_t product_name[] = L\"${arg_PRODUCT}\";\n"
        "extern \"C\" const wchar_t version_text[] = L\"${arg_VERSION}\";\n"
        "extern \"C\" const wchar_t file_version_text[] = L\"${arg_VERSION}\";\n"
        "extern \"C\" const wchar_t product_version_text[] = L\"${arg_VERSION}\";\n")
    configure_file("${dir}/texts.cpp.in" "${dir}/texts.cpp" COPYONLY)
    set_source_files_properties("${dir}/payload.S" PROPERTIES OBJECT_DEPENDS "${arg_PAYLOAD}")
    add_executable(${target} WIN32 "${dir}/payload.S" "${dir}/texts.cpp" $<TARGET_OBJECTS:ombrix_launcher_main>)
    target_link_libraries(${target} PRIVATE ombrix_launcher)
    target_link_options(${target} PRIVATE ${OMBRIX_LAUNCHER_LINK_OPTIONS})
endfunction()
