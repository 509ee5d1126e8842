// The launcher's report lines as the end-to-end tests expect them, built
// from its one table of reports (base/reports.h), so a test row names the
// report and never copies its text.
#pragma once
#include <string>

#include "base/reports.h"
#include "run_process.h"

// A regex for the whole of a stream that holds report which and nothing
// else: its text, then (for a report with a detail) detail_pattern standing
// for the "<code>] <system text>" of a system error or for the quoted path
// or template, its closing text, and CR LF.
std::string report_pattern(report which, const std::string& detail_pattern = "");

// The exact line of report which with the given detail (the system error's
// "<code>] <system text>", or the quoted path or template), CR LF included.
std::string report_line(report which, const std::string& detail = "");

// True when r wrote report which (with detail_pattern, as above) on the
// report's stream and nothing on the other one.
bool wrote_report(const process_result& r, report which, const std::string& detail_pattern = "");
