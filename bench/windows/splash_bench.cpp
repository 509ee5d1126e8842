// The splash picture's cost and its first window under Wine on a display,
// interleaved in one run:
//
//     splash_bench LAUNCHER SPLASH_LAUNCHER TRIVIAL_WINDOW [REPETITIONS [LOOPS...]]
//
//   T_extract         CreateProcess of LAUNCHER until run_code is entered in
//                     its child
//   T_extract_splash  the same for SPLASH_LAUNCHER, the same payload packed
//                     with --splash: the picture shows while it unpacks
//   T_first_window    CreateProcess of SPLASH_LAUNCHER until its picture's
//                     window is visible, polled every millisecond from a
//                     thread of this program in a start of its own, so that
//                     the polling stays out of the two times above
//   T_trivial_window  the same for TRIVIAL_WINDOW (trivial_window.cpp), a
//                     program that opens a window of the picture's size and
//                     does nothing else: the yardstick
// Each repetition starts the four in turn, each after a 300 ms pause. Then,
// for each number in LOOPS (default 2 and 4), as many busy loops run in a
// process of their own while each repetition starts SPLASH_LAUNCHER and
// TRIVIAL_WINDOW in turn for their first windows: the picture beside a
// busy machine. Lines starting with "bench:" are for scripts/bench.sh.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_process.h"

enum { default_repetitions = 5 };

// The class of the splash launcher's window (process/splash_window.cpp)
// and of the yardstick's (trivial_window.cpp).
static const wchar_t splash_class[] = L"ombrix-onefile splash";
static const wchar_t trivial_class[] = L"ombrix-onefile bench window";

static volatile LONG polling;
static volatile long long painted_qpc;
static const wchar_t* watched_class;

static DWORD WINAPI watch_for_window(void*) {
    while (polling) {
        HWND window = FindWindowW(watched_class, nullptr);
        if (window != nullptr && IsWindowVisible(window)) {
            painted_qpc = qpc_now();
            return 0;
        }
        Sleep(1);
    }
    return 0;
}

// CreateProcess of program until its window of window_class shows, in
// seconds; negative when it never showed.
static double time_to_window(const wchar_t* program, const wchar_t* window_class) {
    Sleep(settle_ms);
    painted_qpc = 0;
    polling = 1;
    watched_class = window_class;
    HANDLE watcher = CreateThread(nullptr, 0, watch_for_window, nullptr, 0, nullptr);
    run_record run = run_program(std::wstring(L"\"") + program + L"\"", 0);
    polling = 0;
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    if (!run.ok || painted_qpc == 0) return -1;
    return qpc_seconds(painted_qpc - run.started_qpc);
}

// The picture's and the yardstick's first windows, one of each; false,
// with a message, when either never showed.
static bool time_windows(const wchar_t* splash_launcher, const wchar_t* trivial_window, std::vector<double>* picture,
                         std::vector<double>* trivial) {
    double f = time_to_window(splash_launcher, splash_class), t = time_to_window(trivial_window, trivial_class);
    if (f < 0 || t < 0) {
        fprintf(stderr, "error: %s never showed (no display?)\n", f < 0 ? "the picture" : "the trivial window");
        return false;
    }
    picture->push_back(f);
    trivial->push_back(t);
    return true;
}

// Busy loops: this program again, spinning on that many threads until it
// is ended.
static DWORD WINAPI spin(void*) {
    for (volatile unsigned long long n = 0;; n = n + 1) {
    }
    return 0;
}

static int spin_forever(int loops) {
    for (int i = 1; i < loops; ++i) CreateThread(nullptr, 0, spin, nullptr, 0, nullptr);
    spin(nullptr);
    return 0;
}

static HANDLE start_loops(int loops) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + self + L"\" spin " + std::to_wstring(loops);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && wcscmp(argv[1], L"spin") == 0) return spin_forever(_wtoi(argv[2]));
    if (argc < 4) {
        fprintf(stderr, "usage: splash_bench LAUNCHER SPLASH_LAUNCHER TRIVIAL_WINDOW [REPETITIONS [LOOPS...]]\n");
        return 2;
    }
    int repetitions = argc > 4 ? _wtoi(argv[4]) : default_repetitions;
    std::vector<int> loop_counts;
    for (int i = 5; i < argc; ++i) loop_counts.push_back(_wtoi(argv[i]));
    if (loop_counts.empty()) loop_counts = {2, 4};
    std::wstring report = temp_path(L"onefile_bench_app_report.txt");
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", report.c_str());
    std::vector<double> plain, splash, paint, trivial;
    for (int i = 0; i < repetitions; ++i) {
        double p = time_to_entry(argv[1], report), s = time_to_entry(argv[2], report);
        if (p < 0 || s < 0 || !time_windows(argv[2], argv[3], &paint, &trivial)) return 1;
        plain.push_back(p);
        splash.push_back(s);
        printf("run %d: extract %.1f ms, with the picture %.1f ms, first window %.1f ms, trivial window %.1f ms\n", i,
               p * 1e3, s * 1e3, paint.back() * 1e3, trivial.back() * 1e3);
    }
    printf("bench: splash_plain_extract_ms=%.1f splash_extract_ms=%.1f first_paint_ms=%.1f trivial_window_ms=%.1f "
           "splash_repetitions=%d\n",
           median_of(plain) * 1e3, median_of(splash) * 1e3, median_of(paint) * 1e3, median_of(trivial) * 1e3,
           repetitions);
    for (int loops : loop_counts) {
        HANDLE busy = start_loops(loops);
        if (busy == nullptr) {
            fprintf(stderr, "error: can't start the busy loops (%lu)\n", GetLastError());
            return 1;
        }
        std::vector<double> busy_paint, busy_trivial;
        bool ok = true;
        for (int i = 0; ok && i < repetitions; ++i) ok = time_windows(argv[2], argv[3], &busy_paint, &busy_trivial);
        TerminateProcess(busy, 0);
        WaitForSingleObject(busy, INFINITE);
        CloseHandle(busy);
        if (!ok) return 1;
        printf("beside %d busy loops: first window %.1f ms, trivial window %.1f ms\n", loops,
               median_of(busy_paint) * 1e3, median_of(busy_trivial) * 1e3);
        printf("bench: busy_%d_first_paint_ms=%.1f busy_%d_trivial_window_ms=%.1f\n", loops,
               median_of(busy_paint) * 1e3, loops, median_of(busy_trivial) * 1e3);
    }
    DeleteFileW(report.c_str());
    return 0;
}
