// The yardstick for the cached mode's warm start: a GUI program linked by
// the launcher's recipe (subsystem, runtime, flags), whose entry only
// records when it was entered, in the file named by BENCH_APP_REPORT
// ("entered_qpc=" as bench_app.cpp writes it), and returns. Built with
// TRIVIAL_WITH_SHELL32 it also imports SHELL32, as the launcher does (for
// CommandLineToArgvW and the shell folders), to show what that import costs.
#include <windows.h>

#include <shellapi.h>
#include <stdio.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    LARGE_INTEGER entered;
    QueryPerformanceCounter(&entered);
#ifdef TRIVIAL_WITH_SHELL32
    int count = 0;
    LocalFree(CommandLineToArgvW(GetCommandLineW(), &count));
#endif
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"BENCH_APP_REPORT", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    FILE* report = _wfopen(path, L"w");
    if (report == nullptr) return 3;
    fprintf(report, "entered_qpc=%lld\n", entered.QuadPart);
    fclose(report);
    return 0;
}
