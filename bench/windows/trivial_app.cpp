// The yardstick for the cached mode's warm start: a GUI program linked by
// the launcher's recipe (subsystem, runtime, flags), whose entry only
// records when it was entered, in the file named by BENCH_APP_REPORT
// ("entered_qpc=" as bench_app.cpp writes it), and returns. Built with
// TRIVIAL_WITH_SHELL32 it also imports SHELL32, as the launcher does (for
// CommandLineToArgvW and the shell folders), to show what that import costs;
// with TRIVIAL_WITH_USER32 as well USER32, as the launcher does (for the
// parent's end-of-session window), to show what that one adds.
#include <windows.h>

#include <shellapi.h>
#include <stdio.h>

#include "entry_report.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    LARGE_INTEGER entered;
    QueryPerformanceCounter(&entered);
#ifdef TRIVIAL_WITH_SHELL32
    int count = 0;
    LocalFree(CommandLineToArgvW(GetCommandLineW(), &count));
#endif
#ifdef TRIVIAL_WITH_USER32
    IsWindow(nullptr);
#endif
    FILE* report = nullptr;
    entry_report_outcome outcome = open_entry_report(entered.QuadPart, &report);
    if (outcome == entry_report_open) fclose(report);
    return outcome == entry_report_failed ? 3 : 0;
}
