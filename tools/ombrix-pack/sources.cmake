# The packer's sources, for the host build (tools/CMakeLists.txt) and the
# Windows one (cmake/windows_packer.cmake), folder by folder from the bottom
# (README's second layer table): those of every system, then those of POSIX
# and of Windows, each system's file layer and interruption.
set(ombrix_pack_dir ${CMAKE_CURRENT_LIST_DIR})
set(OMBRIX_PACK_SOURCES
    common/utf8_text.cpp
    common/case_fold.cpp
    host/host_paths.cpp
    host/file_io.cpp
    host/file_view.cpp
    host/report.cpp
    host/progress.cpp
    host/summary.cpp
    host/output_file.cpp
    host/install_layout.cpp
    inputs/pack_inputs.cpp
    inputs/depfile.cpp
    inputs/folder_walk.cpp
    inputs/entry_names.cpp
    inputs/entry_order.cpp
    inputs/pe_module_check.cpp
    inputs/program_check.cpp
    inputs/kit_folder.cpp
    inputs/runner_entry.cpp
    inputs/system_dlls.cpp
    inputs/missing_dlls.cpp
    inputs/collect_entries.cpp
    inputs/manifest_check.cpp
    inputs/extract_template.cpp
    archive/payload_writer.cpp
    archive/payload_summary.cpp
    archive/payload_check.cpp
    image/image_texts.cpp
    image/kit_files.cpp
    image/ico_file.cpp
    image/program_look.cpp
    image/splash_picture.cpp
    image/version_resource.cpp
    image/resource_section.cpp
    image/image_constants_block.cpp
    image/stub_image.cpp
    image/image_writer.cpp
    outputs/run_outputs.cpp
    outputs/exe_plan.cpp
    outputs/exe_builder.cpp
    outputs/payload_builder.cpp
    cli/option_table.cpp
    cli/option_parser.cpp
    cli/pack_run.cpp
)
set(OMBRIX_PACK_POSIX_SOURCES host/host_files_posix.cpp host/host_system_posix.cpp host/file_view_posix.cpp
    host/interrupt_cleanup_posix.cpp)
set(OMBRIX_PACK_WINDOWS_SOURCES host/host_files_windows.cpp host/host_system_windows.cpp host/file_view_windows.cpp
    host/interrupt_cleanup_windows.cpp host/windows_text.cpp)
foreach(list OMBRIX_PACK_SOURCES OMBRIX_PACK_POSIX_SOURCES OMBRIX_PACK_WINDOWS_SOURCES)
    list(TRANSFORM ${list} PREPEND ${ombrix_pack_dir}/)
endforeach()

# The PNG decoder of --splash: Debian's single-header one (libstb-dev),
# compiled into the one source that decodes, for both systems. Its folder
# is a system one to the compiler, so the decoder's own code is not held to
# this project's warnings (cmake/warnings.cmake) and the rest of that
# source is.
set(OMBRIX_PACK_STB_DIR /usr/include/stb)
if(NOT EXISTS ${OMBRIX_PACK_STB_DIR}/stb_image.h)
    message(FATAL_ERROR "${OMBRIX_PACK_STB_DIR}/stb_image.h not found: run scripts/setup.sh (libstb-dev)")
endif()
set_source_files_properties(${ombrix_pack_dir}/image/splash_picture.cpp PROPERTIES
    COMPILE_OPTIONS "-isystem;${OMBRIX_PACK_STB_DIR}")
