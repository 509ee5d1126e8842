/*
 * Holds the one table of report rows, indexed by the report enum, and hands a row out by
 * reference.
 */
#include "base/reports.h"

// Row i belongs to report value i, so rows must follow the enum's order. The first five rows go to
// stdout and the rest to stderr. Only report_expansion_failed ends through fail_fast. Quoted rows
// carry their closing text, and every other row has "".
static const report_row report_rows[report_count] = {
    {"Error, couldn't find attached data header.", "", report_to_stdout, detail_none, ends_with_exit_code_2},
    {"Error, couldn't decode attached data.", "", report_to_stdout, detail_none, ends_with_exit_code_2},
    {"Error, couldn't allocate memory.", "", report_to_stdout, detail_none, ends_with_exit_code_2},
    {"Error, failed to register signal handler.", "", report_to_stdout, detail_none, ends_with_exit_code_2},
    {"Error, DLL entry point not found.", "", report_to_stdout, detail_none, ends_with_exit_code_2},
    {"Error, couldn't unpack file to target path.", "", report_to_stderr, detail_system_error, ends_with_exit_code_2},
    {"Error, couldn't launch child", "", report_to_stderr, detail_system_error, ends_with_exit_code_2},
    {"Error, load DLL.", "", report_to_stderr, detail_system_error, ends_with_exit_code_2},
    {"Error, the module needs '", "', which is neither packed beside it nor part of Windows.", report_to_stderr,
     detail_quoted, ends_with_exit_code_2},
    {"Error, failed to open '", "' for writing.", report_to_stderr, detail_quoted, ends_with_exit_code_2},
    {"Error, couldn't runtime expand spec '", "'.", report_to_stderr, detail_quoted, ends_with_fail_fast},
    {"Error, couldn't start program '", "'.", report_to_stderr, detail_quoted_system_error, ends_with_exit_code_2},
};

// Indexes the table directly, so a value outside 0 to report_count - 1 reads past it.
const report_row& report_row_of(report which) {
    return report_rows[which];
}
