// The cached mode's start-up under Wine, against the default mode's fresh
// folder and a trivial program, interleaved in one run:
//
//     cache_bench CACHED_LAUNCHER ONE_WRITER DEFAULT_LAUNCHER TRIVIAL TRIVIAL_SHELL32 TRIVIAL_USER32
//                 [REPETITIONS [FLUSHERS=LAUNCHER...]]
//
//   T_trivial  CreateProcess of TRIVIAL until its entry is entered
//   T_trivial_shell32  the same for TRIVIAL_SHELL32, which imports SHELL32
//   T_trivial_user32  the same for TRIVIAL_USER32, which imports SHELL32
//              and USER32 as the launcher does
//   T_fresh    CreateProcess of DEFAULT_LAUNCHER (the default mode) until
//              run_code is entered in its child: a start into a fresh folder
//   T_first    CreateProcess of CACHED_LAUNCHER, its kept folder removed
//              beforehand (untimed), until run_code is entered
//   T_warm     CACHED_LAUNCHER again, its folder complete, until run_code
//              is entered
//   T_update   CACHED_LAUNCHER once its complete folder has been renamed to
//              another identity, as another payload's (an earlier build's)
//              folder, and marked unused for eight days: a first start after
//              an update, which unpacks and removes that folder, off its
//              start's path, until run_code
//   T_first_one_writer  ONE_WRITER, the same payload packed with --cache
//              by the launcher whose decoding thread writes every file
//              itself (no writer threads), its folders removed beforehand
//              (untimed), until run_code: the first start before writers
//   T_first_flushers_N  each FLUSHERS=LAUNCHER, the same payload packed with
//              --cache by the launcher built with that many flusher threads
//              (0: each writer flushes its own files), its folders removed
//              beforehand, until run_code
// Each repetition removes the folder, starts DEFAULT_LAUNCHER (T_fresh),
// CACHED_LAUNCHER (T_first), then TRIVIAL, TRIVIAL_SHELL32, TRIVIAL_USER32
// and CACHED_LAUNCHER in turn five times (T_trivial, T_trivial_shell32,
// T_trivial_user32, T_warm), then renames the folder and starts
// CACHED_LAUNCHER again (T_update), then removes the folders and starts
// ONE_WRITER (T_first_one_writer), and each FLUSHERS launcher after the same
// removal; every start waits 300 ms first, and every first start comes
// right after the deletion of a folder of the same files.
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
#include "folders/kept_use.h"
#include "folders/kept_use_rule.h"
#include "folders/remove_tree.h"

enum { default_repetitions = 5 };
// Trivial and warm starts per repetition.
enum { short_starts = 5 };

// One start of program until its entry (or run_code) records the time.
static bool time_start(const wchar_t* program, const std::wstring& report, std::vector<double>* times) {
    double seconds = time_to_entry(program, report);
    if (seconds < 0) return false;
    times->push_back(seconds);
    return true;
}

static std::vector<std::wstring> folder_names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Another identity of the same shape: the first digit changed.
static std::wstring earlier_identity(std::wstring identity) {
    identity[0] = identity[0] == L'0' ? L'1' : L'0';
    return identity;
}

// An earlier build's folder is removed once no start has used it for a
// week (folders/kept_use_rule.h): its last use put days back.
static bool mark_unused_for(const std::wstring& folder, int days) {
    return set_kept_folder_use(folder.c_str(), file_time_now() - days * file_time_per_day, nullptr);
}

struct flusher_variant {
    int flushers;
    const wchar_t* launcher;
    std::vector<double> first_times;
};

static int run_all(const wchar_t* cached, const wchar_t* one_writer, const wchar_t* fresh, const wchar_t* trivial,
                   const wchar_t* trivial_shell32, const wchar_t* trivial_user32, int repetitions,
                   std::vector<flusher_variant>* variants) {
    std::wstring report = temp_path(L"onefile_bench_cache_report.txt");
    std::wstring folder = temp_path(L"ombrix_bench_cache");
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", report.c_str());
    std::vector<double> trivial_times, trivial_shell32_times, trivial_user32_times, fresh_times, first_times,
        warm_times, update_times;
    std::vector<double> one_writer_times;
    for (int i = 0; i < repetitions; ++i) {
        // The fresh-folder start follows this removal, the first start the
        // fresh-folder launcher's own: each comes after the same deletion.
        remove_directory_tree(folder.c_str());
        if (!time_start(fresh, report, &fresh_times) || !time_start(cached, report, &first_times)) return 1;
        // The short starts in turn, so that whatever the system is still
        // doing weighs on all alike.
        for (int k = 0; k < short_starts; ++k) {
            if (!time_start(trivial, report, &trivial_times) ||
                !time_start(trivial_shell32, report, &trivial_shell32_times) ||
                !time_start(trivial_user32, report, &trivial_user32_times) ||
                !time_start(cached, report, &warm_times))
                return 1;
        }
        std::vector<std::wstring> kept = folder_names(folder);
        if (kept.size() != 1) {
            fprintf(stderr, "error: %s left %d folders in %s, not one\n", narrow(cached).c_str(),
                    static_cast<int>(kept.size()), narrow(folder.c_str()).c_str());
            return 1;
        }
        // An earlier build's folder: another identity, the launcher's stamp.
        std::wstring earlier = folder + L"\\" + earlier_identity(kept[0]);
        if (!MoveFileExW((folder + L"\\" + kept[0]).c_str(), earlier.c_str(), 0) || !mark_unused_for(earlier, 8) ||
            !time_start(cached, report, &update_times))
            return 1;
        remove_directory_tree(folder.c_str());
        if (!time_start(one_writer, report, &one_writer_times)) return 1;
        for (flusher_variant& v : *variants) {
            remove_directory_tree(folder.c_str());
            if (!time_start(v.launcher, report, &v.first_times)) return 1;
        }
    }
    remove_directory_tree(folder.c_str());
    DeleteFileW(report.c_str());
    double t_trivial = median_of(trivial_times), t_fresh = median_of(fresh_times);
    double t_first = median_of(first_times), t_warm = median_of(warm_times);
    double t_trivial_shell32 = median_of(trivial_shell32_times), t_trivial_user32 = median_of(trivial_user32_times);
    double t_update = median_of(update_times), t_one_writer = median_of(one_writer_times);
    printf("%d repetitions (%d trivial and warm starts each), medians in ms:\n", repetitions,
           repetitions * short_starts);
    printf("  T_trivial %9.1f\n  T_trivial_shell32 %9.1f\n  T_trivial_user32 %9.1f\n  T_fresh   %9.1f\n"
           "  T_first   %9.1f\n  T_warm    %9.1f\n",
           t_trivial * 1e3, t_trivial_shell32 * 1e3, t_trivial_user32 * 1e3, t_fresh * 1e3, t_first * 1e3,
           t_warm * 1e3);
    printf("  T_update  %9.1f\n  T_first_one_writer %9.1f\n", t_update * 1e3, t_one_writer * 1e3);
    printf("  T_warm / T_trivial = %.2f (goal <= 3)\n  T_first / T_fresh = %.3f (goal <= 1.1)\n", t_warm / t_trivial,
           t_first / t_fresh);
    printf("  T_update / T_first = %.3f\n", t_update / t_first);
    printf("  T_first / T_first_one_writer = %.3f (goal <= 0.75)\n", t_first / t_one_writer);
    printf("bench: trivial_ms=%.1f trivial_shell32_ms=%.1f trivial_user32_ms=%.1f fresh_ms=%.1f first_ms=%.1f "
           "warm_ms=%.1f update_ms=%.1f first_one_writer_ms=%.1f repetitions=%d short_starts=%d\n",
           t_trivial * 1e3, t_trivial_shell32 * 1e3, t_trivial_user32 * 1e3, t_fresh * 1e3, t_first * 1e3,
           t_warm * 1e3, t_update * 1e3, t_one_writer * 1e3, repetitions, repetitions * short_starts);
    for (const flusher_variant& v : *variants) {
        double t = median_of(v.first_times);
        printf("  %d flusher threads: T_first %.1f, T_first / T_fresh = %.3f\n", v.flushers, t * 1e3, t / t_fresh);
        printf("bench: flushers_%d_first_ms=%.1f\n", v.flushers, t * 1e3);
    }
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc >= 7) {
        int repetitions = argc >= 8 ? _wtoi(argv[7]) : default_repetitions;
        if (repetitions < 1) {
            fprintf(stderr, "error: repetitions must be at least 1\n");
            return 2;
        }
        std::vector<flusher_variant> variants;
        for (int i = 8; i < argc; ++i) {
            const wchar_t* equals = wcschr(argv[i], L'=');
            if (equals == nullptr) {
                fprintf(stderr, "error: '%s' is not FLUSHERS=LAUNCHER\n", narrow(argv[i]).c_str());
                return 2;
            }
            variants.push_back(flusher_variant{_wtoi(argv[i]), equals + 1, {}});
        }
        return run_all(argv[1], argv[2], argv[3], argv[4], argv[5], argv[6], repetitions, &variants);
    }
    fprintf(stderr,
            "usage: cache_bench CACHED_LAUNCHER ONE_WRITER DEFAULT_LAUNCHER TRIVIAL TRIVIAL_SHELL32 TRIVIAL_USER32 "
            "[REPETITIONS [FLUSHERS=LAUNCHER...]]\n");
    return 2;
}
