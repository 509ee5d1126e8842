// How long a launcher takes to end once the application has returned, under
// Wine, in the default mode:
//
//     exit_bench CORPUS_LAUNCHER SMALL_LAUNCHER [REPETITIONS]
//
//   T_exit_corpus  CORPUS_LAUNCHER (the benchmark corpus): from the return
//                  of run_code, as bench_app records it, until the wait on
//                  the launcher returns: the child's end, the parent's
//                  wake-up, the sweep's stop, the deletion of the run
//                  folder, the parent's end
//   T_exit_small   the same for SMALL_LAUNCHER, the application module
//                  alone: nearly nothing to delete, so that a clean-up that
//                  waits for nothing shows here at its full length
// One start of each in turn per repetition, every start 300 ms after the
// last; medians. Lines starting with "bench:" are for scripts/bench.sh.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_process.h"

enum { default_repetitions = 5 };

static int run_all(const wchar_t* corpus, const wchar_t* small, int repetitions) {
    std::wstring report = temp_path(L"onefile_bench_exit_report.txt");
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", report.c_str());
    std::vector<double> corpus_times, small_times;
    for (int i = 0; i < repetitions; ++i) {
        double corpus_s = time_after_return(corpus, report);
        double small_s = time_after_return(small, report);
        if (corpus_s < 0 || small_s < 0) return 1;
        corpus_times.push_back(corpus_s);
        small_times.push_back(small_s);
    }
    DeleteFileW(report.c_str());
    double t_corpus = median_of(corpus_times), t_small = median_of(small_times);
    printf("%d repetitions, medians in ms:\n  T_exit_corpus %9.1f\n  T_exit_small  %9.1f\n", repetitions,
           t_corpus * 1e3, t_small * 1e3);
    printf("bench: exit_corpus_ms=%.1f exit_small_ms=%.1f exit_repetitions=%d\n", t_corpus * 1e3, t_small * 1e3,
           repetitions);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 || argc == 4) {
        int repetitions = argc == 4 ? _wtoi(argv[3]) : default_repetitions;
        if (repetitions < 1) {
            fprintf(stderr, "error: repetitions must be at least 1\n");
            return 2;
        }
        return run_all(argv[1], argv[2], repetitions);
    }
    fprintf(stderr, "usage: exit_bench CORPUS_LAUNCHER SMALL_LAUNCHER [REPETITIONS]\n");
    return 2;
}
