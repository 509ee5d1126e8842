// The launcher's reports: every line it can end with, the stream it goes to
// and how the process ends after it. The one table is in reports.cpp;
// base/fatal.h writes from it, and docs/application.md's table and the
// end-to-end tests are checked against it.
#pragma once

enum report {
    report_no_payload,           // the image carries no valid payload
    report_damaged_payload,      // the payload can't be decoded, or holds no application
    report_no_memory,            // no memory for the decoder
    report_no_console_handler,   // the console handler could not be registered
    report_no_entry_point,       // the module does not export run_code
    report_unpack_failed,        // a file could not be written or flushed to the disk
    report_launch_failed,        // the child could not be started
    report_load_failed,          // the module or a DLL it needs could not be loaded
    report_missing_dll,          // after report_load_failed: the DLL neither packed nor part of Windows
    report_open_failed,          // a file could not be created new, or a folder made new
    report_expansion_failed,     // the extraction template could not be expanded
    report_program_failed,       // the runner could not start the packed program
    report_count,
};

enum report_stream { report_to_stdout, report_to_stderr };

// What the line holds besides its fixed text.
enum report_detail {
    detail_none,          // the text alone
    detail_system_error,  // the text, then " ([Error <code>] <system text>)"
    detail_quoted,        // the text, a path or template, then the closing text
    detail_quoted_system_error,  // the quoted form, then " ([Error <code>] <system text>)"
};

// How the process ends after the line: exit code 2, or through fail_fast
// (base/fail_fast.h), which ends it with 0xC0000409 (0x40000015 where the
// processor lacks fail-fast support).
enum report_ending { ends_with_exit_code_2, ends_with_fail_fast };

struct report_row {
    const char* text;     // the line, or what comes before its detail
    const char* closing;  // what follows a quoted detail ("" otherwise)
    report_stream stream;
    report_detail detail;
    report_ending ending;
};

// Row which of the table; which < report_count.
const report_row& report_row_of(report which);
