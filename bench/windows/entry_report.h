// The report a benchmark program writes where BENCH_APP_REPORT says, first
// line "entered_qpc=<QueryPerformanceCounter at its entry>", which the
// drivers read.
#pragma once
#include <windows.h>

#include <stdio.h>

enum entry_report_outcome { entry_report_open, entry_report_not_asked, entry_report_failed };

// Opens the report and writes the entry's time stamp; *report is open for
// more lines only with entry_report_open.
inline entry_report_outcome open_entry_report(long long entered_qpc, FILE** report) {
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"BENCH_APP_REPORT", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return entry_report_not_asked;
    *report = _wfopen(path, L"w");
    if (*report == nullptr) return entry_report_failed;
    fprintf(*report, "entered_qpc=%lld\n", entered_qpc);
    return entry_report_open;
}
