# The unit tests of the launcher's pure logic: one list for both builds.
# The host build runs them natively (and under the sanitizers), the Windows
# build under Wine. Each build adds its own stand-ins for the platform seam,
# the environment and the image texts (ombrix_fake_platform).
set(OMBRIX_UNIT_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text16_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/buffer_fill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stream_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_name_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/random_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_error_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/final_path_prefix_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_scan_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_match_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_mark_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_expand_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kept_folder_name_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kept_use_rule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_queue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_ahead_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/module_imports_test.cpp)
