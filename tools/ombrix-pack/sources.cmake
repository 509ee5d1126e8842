# The packer's sources, for the host build (tools/CMakeLists.txt) and the
# Windows one (cmake/windows_packer.cmake): those of every system, then those
# of POSIX and of Windows, each system's file layer and interruption.
set(ombrix_pack_dir ${CMAKE_CURRENT_LIST_DIR})
set(OMBRIX_PACK_SOURCES
    option_table.cpp
    pack_options.cpp
    report.cpp
    utf8_text.cpp
    case_fold.cpp
    host_paths.cpp
    file_io.cpp
    file_view.cpp
    pe_module_check.cpp
    system_dlls.cpp
    missing_dlls.cpp
    pack_inputs.cpp
    depfile.cpp
    run_outputs.cpp
    summary.cpp
    folder_walk.cpp
    entry_names.cpp
    entry_order.cpp
    collect_entries.cpp
    progress.cpp
    payload_writer.cpp
    output_file.cpp
    image_texts.cpp
    payload_check.cpp
    extract_template.cpp
    install_layout.cpp
    payload_summary.cpp
    kit_files.cpp
    manifest_check.cpp
    ico_file.cpp
    splash_picture.cpp
    version_resource.cpp
    resource_section.cpp
    image_constants_block.cpp
    stub_image.cpp
    pe_checksum.cpp
    image_writer.cpp
    exe_builder.cpp
    pack_run.cpp
)
set(OMBRIX_PACK_POSIX_SOURCES host_files_posix.cpp host_system_posix.cpp file_view_posix.cpp interrupt_cleanup_posix.cpp)
set(OMBRIX_PACK_WINDOWS_SOURCES host_files_windows.cpp host_system_windows.cpp file_view_windows.cpp
    interrupt_cleanup_windows.cpp windows_text.cpp)
foreach(list OMBRIX_PACK_SOURCES OMBRIX_PACK_POSIX_SOURCES OMBRIX_PACK_WINDOWS_SOURCES)
    list(TRANSFORM ${list} PREPEND ${ombrix_pack_dir}/)
endforeach()

# The PNG decoder of --splash: Debian's single-header one (libstb-dev),
# compiled into the one source that decodes, for both systems.
set(OMBRIX_PACK_STB_DIR /usr/include/stb)
if(NOT EXISTS ${OMBRIX_PACK_STB_DIR}/stb_image.h)
    message(FATAL_ERROR "${OMBRIX_PACK_STB_DIR}/stb_image.h not found: run scripts/setup.sh (libstb-dev)")
endif()
set_source_files_properties(${ombrix_pack_dir}/splash_picture.cpp PROPERTIES INCLUDE_DIRECTORIES ${OMBRIX_PACK_STB_DIR})
