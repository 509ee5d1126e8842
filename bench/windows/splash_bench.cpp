// The splash picture's cost under Wine on a display, interleaved in one run:
//
//     splash_bench LAUNCHER SPLASH_LAUNCHER [REPETITIONS]
//
//   T_extract         CreateProcess of LAUNCHER until run_code is entered in
//                     its child
//   T_extract_splash  the same for SPLASH_LAUNCHER, the same payload packed
//                     with --splash: the picture shows while it unpacks
//   T_first_paint     CreateProcess of SPLASH_LAUNCHER until its picture's
//                     window is visible, polled every millisecond from a
//                     thread of this program in a start of its own, so that
//                     the polling stays out of the two times above
// Each repetition starts the three in turn, each after a 300 ms pause.
// Lines starting with "bench:" are for scripts/bench.sh.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_process.h"

enum { default_repetitions = 5 };

// The class of the splash launcher's window (process/splash_window.cpp).
static const wchar_t splash_class[] = L"ombrix-onefile splash";

static volatile LONG polling;
static volatile long long painted_qpc;

static DWORD WINAPI watch_for_picture(void*) {
    while (polling) {
        HWND window = FindWindowW(splash_class, nullptr);
        if (window != nullptr && IsWindowVisible(window)) {
            painted_qpc = qpc_now();
            return 0;
        }
        Sleep(1);
    }
    return 0;
}

// CreateProcess until the picture shows, in seconds; negative when it never
// showed.
static double time_to_first_paint(const wchar_t* launcher) {
    Sleep(settle_ms);
    painted_qpc = 0;
    polling = 1;
    HANDLE watcher = CreateThread(nullptr, 0, watch_for_picture, nullptr, 0, nullptr);
    run_record run = run_program(std::wstring(L"\"") + launcher + L"\"", 0);
    polling = 0;
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    if (!run.ok || painted_qpc == 0) return -1;
    return qpc_seconds(painted_qpc - run.started_qpc);
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: splash_bench LAUNCHER SPLASH_LAUNCHER [REPETITIONS]\n");
        return 2;
    }
    int repetitions = argc > 3 ? _wtoi(argv[3]) : default_repetitions;
    std::wstring report = temp_path(L"onefile_bench_app_report.txt");
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", report.c_str());
    std::vector<double> plain, splash, paint;
    for (int i = 0; i < repetitions; ++i) {
        double p = time_to_entry(argv[1], report), s = time_to_entry(argv[2], report);
        double f = time_to_first_paint(argv[2]);
        if (p < 0 || s < 0) return 1;
        if (f < 0) {
            fprintf(stderr, "error: the picture never showed (no display?)\n");
            return 1;
        }
        plain.push_back(p);
        splash.push_back(s);
        paint.push_back(f);
        printf("run %d: extract %.1f ms, with the picture %.1f ms, first paint %.1f ms\n", i, p * 1e3, s * 1e3,
               f * 1e3);
    }
    DeleteFileW(report.c_str());
    printf("bench: splash_plain_extract_ms=%.1f splash_extract_ms=%.1f first_paint_ms=%.1f splash_repetitions=%d\n",
           median_of(plain) * 1e3, median_of(splash) * 1e3, median_of(paint) * 1e3, repetitions);
    return 0;
}
