// A program packed as it is against the same code packed as a module and a
// trivial program, interleaved in one run under Wine:
//
//     program_bench MODULE_LAUNCHER PROGRAM_LAUNCHER PROGRAM_CACHED TRIVIAL [REPETITIONS]
//
//   T_module_run   CreateProcess of MODULE_LAUNCHER (bench_app.dll packed
//                  as a module, default mode) until it has ended: the whole
//                  run, its parent, child and clean-up
//   T_program_run  the same for PROGRAM_LAUNCHER (bench_program.exe, the
//                  same code as an ordinary program, packed as it is): the
//                  runner's extra process besides
//   T_trivial_run  the same for TRIVIAL (a GUI program linked by the
//                  launcher's recipe, importing SHELL32 and USER32 as the
//                  launcher does): one process, started and ended
//   T_trivial      TRIVIAL until its entry
//   T_program_warm PROGRAM_CACHED (the program packed with --cache), its
//                  folder complete, until the program's entry
// Each repetition runs the three whole runs in turn, then the two starts
// to entry, each after the same pause. PROGRAM_CACHED must keep its folders
// below %TEMP%\ombrix_bench_program (--extract-to
// "{TEMP}\ombrix_bench_program"). Lines starting with "bench:" are for
// scripts/bench.sh.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_process.h"
#include "folders/remove_tree.h"

enum { default_repetitions = 5 };

// One whole run of program, after the pause, with no report asked for.
static bool time_whole_run(const wchar_t* program, std::vector<double>* times) {
    Sleep(settle_ms);
    run_record run = run_program(std::wstring(L"\"") + program + L"\"", 0);
    if (!run.ok || run.exit_code != 0) {
        fprintf(stderr, "error: %s failed (exit code %lu)\n", narrow(program).c_str(), run.exit_code);
        return false;
    }
    times->push_back(qpc_seconds(run.ended_qpc - run.started_qpc));
    return true;
}

static bool time_start(const wchar_t* program, const std::wstring& report, std::vector<double>* times) {
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", report.c_str());
    double seconds = time_to_entry(program, report);
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", nullptr);
    if (seconds < 0) return false;
    times->push_back(seconds);
    return true;
}

static int run_all(const wchar_t* module, const wchar_t* program, const wchar_t* cached, const wchar_t* trivial,
                   int repetitions) {
    std::wstring report = temp_path(L"onefile_bench_program_report.txt");
    std::wstring folder = temp_path(L"ombrix_bench_program");
    std::vector<double> module_runs, program_runs, trivial_runs, trivial_starts, warm_starts, ignored;
    remove_directory_tree(folder.c_str());
    // The first start unpacks; the warm starts measured find the folder
    // complete.
    if (!time_start(cached, report, &ignored)) return 1;
    for (int i = 0; i < repetitions; ++i) {
        if (!time_whole_run(module, &module_runs) || !time_whole_run(program, &program_runs) ||
            !time_whole_run(trivial, &trivial_runs) || !time_start(trivial, report, &trivial_starts) ||
            !time_start(cached, report, &warm_starts))
            return 1;
    }
    remove_directory_tree(folder.c_str());
    DeleteFileW(report.c_str());
    double t_module = median_of(module_runs), t_program = median_of(program_runs);
    double t_trivial_run = median_of(trivial_runs), t_trivial = median_of(trivial_starts);
    double t_warm = median_of(warm_starts);
    printf("%d repetitions, medians in ms:\n", repetitions);
    printf("  T_module_run  %8.1f\n  T_program_run %8.1f\n  T_trivial_run %8.1f\n  T_trivial     %8.1f\n"
           "  T_program_warm %7.1f\n",
           t_module * 1e3, t_program * 1e3, t_trivial_run * 1e3, t_trivial * 1e3, t_warm * 1e3);
    printf("  (T_program_run - T_module_run) / T_trivial = %.2f (goal <= 1)\n", (t_program - t_module) / t_trivial);
    printf("  T_program_warm / T_trivial = %.2f (goal <= 2)\n", t_warm / t_trivial);
    printf("bench: module_run_ms=%.1f program_run_ms=%.1f trivial_run_ms=%.1f trivial_ms=%.1f program_warm_ms=%.1f "
           "repetitions=%d\n",
           t_module * 1e3, t_program * 1e3, t_trivial_run * 1e3, t_trivial * 1e3, t_warm * 1e3, repetitions);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 || argc == 6) {
        int repetitions = argc == 6 ? _wtoi(argv[5]) : default_repetitions;
        if (repetitions < 1) {
            fprintf(stderr, "error: repetitions must be at least 1\n");
            return 2;
        }
        return run_all(argv[1], argv[2], argv[3], argv[4], repetitions);
    }
    fprintf(stderr, "usage: program_bench MODULE_LAUNCHER PROGRAM_LAUNCHER PROGRAM_CACHED TRIVIAL [REPETITIONS]\n");
    return 2;
}
