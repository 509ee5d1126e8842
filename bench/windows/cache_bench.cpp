// The cached mode's start-up under Wine, against the default mode's fresh
// folder and a trivial program, interleaved in one run:
//
//     cache_bench CACHED_LAUNCHER DEFAULT_LAUNCHER TRIVIAL [REPETITIONS]
//
//   T_trivial  CreateProcess of TRIVIAL until its entry is entered
//   T_fresh    CreateProcess of DEFAULT_LAUNCHER (the default mode) until
//              run_code is entered in its child: a start into a fresh folder
//   T_first    CreateProcess of CACHED_LAUNCHER, its kept folder removed
//              beforehand (untimed), until run_code is entered
//   T_warm     CACHED_LAUNCHER again, its folder complete, until run_code
//              is entered
// CACHED_LAUNCHER must keep its folders below %TEMP%\ombrix_bench_cache
// (--extract-to "{TEMP}\ombrix_bench_cache"). Lines starting with "bench:"
// are for scripts/bench.sh.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_process.h"
#include "process/remove_tree.h"

enum { default_repetitions = 5 };

// One start of program until its entry (or run_code) records the time.
static bool time_start(const wchar_t* program, const std::wstring& report, std::vector<double>* times) {
    DeleteFileW(report.c_str());
    run_record run = run_program(std::wstring(L"\"") + program + L"\"", 0);
    long long entered = report_value(report, "entered_qpc");
    if (!run.ok || run.exit_code != 0 || entered < 0) {
        fprintf(stderr, "error: %s failed (exit code %lu, report %s)\n", narrow(program).c_str(), run.exit_code,
                entered < 0 ? "missing" : "present");
        return false;
    }
    times->push_back(qpc_seconds(entered - run.started_qpc));
    return true;
}

static int count_folders(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

static int run_all(const wchar_t* cached, const wchar_t* fresh, const wchar_t* trivial, int repetitions) {
    std::wstring report = temp_path(L"onefile_bench_cache_report.txt");
    std::wstring folder = temp_path(L"ombrix_bench_cache");
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", report.c_str());
    std::vector<double> trivial_times, fresh_times, first_times, warm_times;
    for (int i = 0; i < repetitions; ++i) {
        remove_directory_tree(folder.c_str());
        if (!time_start(trivial, report, &trivial_times) || !time_start(fresh, report, &fresh_times) ||
            !time_start(cached, report, &first_times) || !time_start(cached, report, &warm_times))
            return 1;
        if (count_folders(folder) != 1) {
            fprintf(stderr, "error: %s left %d folders in %s, not one\n", narrow(cached).c_str(),
                    count_folders(folder), narrow(folder.c_str()).c_str());
            return 1;
        }
    }
    remove_directory_tree(folder.c_str());
    DeleteFileW(report.c_str());
    double t_trivial = median_of(trivial_times), t_fresh = median_of(fresh_times);
    double t_first = median_of(first_times), t_warm = median_of(warm_times);
    printf("%d repetitions, medians in ms:\n", repetitions);
    printf("  T_trivial %9.1f\n  T_fresh   %9.1f\n  T_first   %9.1f\n  T_warm    %9.1f\n", t_trivial * 1e3,
           t_fresh * 1e3, t_first * 1e3, t_warm * 1e3);
    printf("  T_warm / T_trivial = %.2f (goal <= 3)\n  T_first / T_fresh = %.3f (goal <= 1.1)\n", t_warm / t_trivial,
           t_first / t_fresh);
    printf("bench: trivial_ms=%.1f fresh_ms=%.1f first_ms=%.1f warm_ms=%.1f repetitions=%d\n", t_trivial * 1e3,
           t_fresh * 1e3, t_first * 1e3, t_warm * 1e3, repetitions);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 || argc == 5) {
        int repetitions = argc == 5 ? _wtoi(argv[4]) : default_repetitions;
        if (repetitions < 1) {
            fprintf(stderr, "error: repetitions must be at least 1\n");
            return 2;
        }
        return run_all(argv[1], argv[2], argv[3], repetitions);
    }
    fprintf(stderr, "usage: cache_bench CACHED_LAUNCHER DEFAULT_LAUNCHER TRIVIAL [REPETITIONS]\n");
    return 2;
}
