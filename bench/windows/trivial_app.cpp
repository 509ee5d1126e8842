// The yardstick for the cached mode's warm start: a GUI program linked by
// the launcher's recipe (subsystem, runtime, flags), whose entry only
// records when it was entered, in the file named by BENCH_APP_REPORT
// ("entered_qpc=" as bench_app.cpp writes it), and returns.
#include <windows.h>

#include <stdio.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    LARGE_INTEGER entered;
    QueryPerformanceCounter(&entered);
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"BENCH_APP_REPORT", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    FILE* report = _wfopen(path, L"w");
    if (report == nullptr) return 3;
    fprintf(report, "entered_qpc=%lld\n", entered.QuadPart);
    fclose(report);
    return 0;
}
