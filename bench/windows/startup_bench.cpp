// Start-up benchmark, run under Wine: the phases of a launcher's start
// measured apart, then whole launchers around the same payload.
//
//     startup_bench run PAYLOAD LAUNCHER KEEP_LAUNCHER WINDOWLESS_LAUNCHER [REPETITIONS [VARIANT=LAUNCHER...]]
//
//   T_decode   the payload read through the launcher's reader, nothing written
//   T_write    the same files written from memory with the launcher's own
//              directory creation and 32 KiB WriteFile pieces (one fresh
//              process per repetition, so the directory cache starts empty)
//   T_extract  CreateProcess of LAUNCHER until run_code is entered in its child
//   T_total    CreateProcess of LAUNCHER until the parent has ended
//   T_cleanup  run_code's return until the parent has ended: the child's exit,
//              the parent's wake-up, the deletion of the directory, its exit
//   T_delete   the launcher's remove_directory_tree deleting T_write's folder,
//              and SHFileOperationW deleting a second copy, for comparison
//   T_write_flushed  the second copy's writing, each file flushed to the
//              disk before it is closed, as the cached mode writes a
//              folder it publishes: what durability costs
//   T_decode_write  the payload decoded and its files written by one thread
//              in the same process, each file as it is decoded (a third
//              folder): the cold start's yardstick, which the launcher's
//              threads and its two process starts are measured against
// KEEP_LAUNCHER is the same launcher built with OMBRIX_BENCH_KEEP_DECODER,
// whose child keeps the decoder through run_code; WINDOWLESS_LAUNCHER with
// OMBRIX_BENCH_NO_SESSION_WINDOW, whose parent opens no end-of-session
// window. A variant WRITERS=LAUNCHER is
// the same launcher built with OMBRIX_BENCH_WRITER_THREADS=WRITERS (0: the
// decoding thread writes every file itself), and late=LAUNCHER the same
// built with OMBRIX_BENCH_LATE_CHILD, whose parent starts the child only
// once the folder is filled; their T_extract and T_total are measured in
// turn, one start of each per repetition, so that the
// machine's load weighs on them alike, and the parent's peak memory in one
// more start each. Lines starting with "bench:" are for scripts/bench.sh.
#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "archive_walk.h"
#include "bench_clock.h"
#include "bench_process.h"
#include "folders/remove_tree.h"
#include "paths/path_join.h"
#include "payload/directory_cache.h"
#include "payload/extract.h"

enum { default_repetitions = 5 };

// The shell's delete, which the launcher used before remove_directory_tree:
// kept as the yardstick for the launcher's own.
static void shell_delete_tree(const std::wstring& path) {
    std::wstring from = path + L'\0';
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationW(&operation);
}

static bool folder_exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// --- T_write: one repetition, in its own process -------------------------

struct memory_entry {
    std::wstring name;
    std::string bytes;
};

static bool keep_entry(void* context, const unit16* name, unsigned long long size) {
    auto* entries = static_cast<std::vector<memory_entry>*>(context);
    entries->push_back(memory_entry{name, std::string()});
    entries->back().bytes.reserve(static_cast<size_t>(size));
    return true;
}

static bool keep_piece(void* context, const unsigned char* bytes, size_t n) {
    auto* entries = static_cast<std::vector<memory_entry>*>(context);
    entries->back().bytes.append(reinterpret_cast<const char*>(bytes), n);
    return true;
}

// Writes every entry below directory as unpack_payload does, minus decoding;
// with durable, each file flushed to the disk before it is closed, as the
// cached mode writes a folder it publishes.
static bool write_entries(const std::wstring& directory, const std::vector<memory_entry>& entries, bool durable) {
    static unit16 target_path[path_capacity];
    for (const memory_entry& entry : entries) {
        join_path(target_path, directory.c_str(), entry.name.c_str());
        create_parent_directories(target_path);
        HANDLE file = CreateFileW(target_path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const char* bytes = entry.bytes.data();
        size_t left = entry.bytes.size();
        while (left != 0) {
            DWORD piece = left < archive_piece_size ? static_cast<DWORD>(left) : DWORD(archive_piece_size);
            DWORD written = 0;
            if (!WriteFile(file, bytes, piece, &written, nullptr) || written != piece) {
                CloseHandle(file);
                return false;
            }
            bytes += piece;
            left -= piece;
        }
        bool flushed = !durable || FlushFileBuffers(file);
        CloseHandle(file);
        if (!flushed) return false;
    }
    return true;
}

// One thread, as a launcher without writer threads unpacks: each entry's
// file created as its name is read and written piece by piece as it is
// decoded.
struct decoding_writer {
    std::wstring directory;
    HANDLE file;
    bool failed;
};

static void close_current(decoding_writer* w) {
    if (w->file != INVALID_HANDLE_VALUE) CloseHandle(w->file);
    w->file = INVALID_HANDLE_VALUE;
}

static bool create_decoded(void* context, const unit16* name, unsigned long long) {
    decoding_writer* w = static_cast<decoding_writer*>(context);
    static unit16 target_path[path_capacity];
    close_current(w);
    join_path(target_path, w->directory.c_str(), name);
    create_parent_directories(target_path);
    w->file = CreateFileW(target_path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr);
    w->failed = w->file == INVALID_HANDLE_VALUE;
    return !w->failed;
}

static bool write_decoded(void* context, const unsigned char* bytes, size_t n) {
    decoding_writer* w = static_cast<decoding_writer*>(context);
    DWORD written = 0;
    w->failed = !WriteFile(w->file, bytes, static_cast<DWORD>(n), &written, nullptr) || written != n;
    return !w->failed;
}

static bool decode_and_write(const payload_file& payload, const std::wstring& directory) {
    decoding_writer w = {directory, INVALID_HANDLE_VALUE, false};
    walk_visitor visitor = {create_decoded, write_decoded, &w};
    walk_totals totals;
    bool ok = walk_archive(payload, &visitor, &totals);
    close_current(&w);
    return ok && !w.failed;
}

static int write_once(const char* payload_path, const wchar_t* result_path) {
    payload_file payload;
    if (!load_payload_file(payload_path, &payload)) return 1;
    std::vector<memory_entry> entries;
    walk_visitor visitor = {keep_entry, keep_piece, &entries};
    walk_totals totals;
    if (!walk_archive(payload, &visitor, &totals)) {
        fprintf(stderr, "error: can't decode '%s'\n", payload_path);
        return 1;
    }
    wchar_t leaf[64];
    swprintf(leaf, 64, L"onefile_bench_write_%lu", GetCurrentProcessId());
    std::wstring directory = temp_path(leaf);
    long long start = qpc_now();
    bool ok = write_entries(directory, entries, false);
    double seconds = qpc_seconds(qpc_now() - start);
    if (!ok) {
        fprintf(stderr, "error: can't write below '%s' (%lu)\n", narrow(directory.c_str()).c_str(), GetLastError());
        return 1;
    }
    // The launcher's delete, as its clean-up runs it (once, no retries).
    start = qpc_now();
    remove_directory_tree(directory.c_str());
    double delete_seconds = qpc_seconds(qpc_now() - start);
    // The same files once more, each flushed (what durability costs), then
    // deleted by the shell, for the comparison.
    std::wstring second = directory + L"_shell";
    start = qpc_now();
    if (!write_entries(second, entries, true)) {
        fprintf(stderr, "error: can't write below '%s' (%lu)\n", narrow(second.c_str()).c_str(), GetLastError());
        return 1;
    }
    double flushed_seconds = qpc_seconds(qpc_now() - start);
    start = qpc_now();
    shell_delete_tree(second);
    double shell_delete_seconds = qpc_seconds(qpc_now() - start);
    // Last, so that the page cache holds the payload as it holds a
    // launcher's image: decoding and writing in one thread.
    std::wstring third = directory + L"_decoded";
    start = qpc_now();
    if (!decode_and_write(payload, third)) {
        fprintf(stderr, "error: can't decode and write below '%s' (%lu)\n", narrow(third.c_str()).c_str(),
                GetLastError());
        return 1;
    }
    double decode_write_seconds = qpc_seconds(qpc_now() - start);
    free(payload.bytes);
    remove_directory_tree(third.c_str());
    for (const std::wstring& folder : {directory, second, third}) {
        if (folder_exists(folder)) {
            fprintf(stderr, "error: '%s' is still there after its deletion\n", narrow(folder.c_str()).c_str());
            return 1;
        }
    }
    FILE* result = _wfopen(result_path, L"w");
    if (result == nullptr) return 1;
    fprintf(result, "%.9f %.9f %.9f %.9f %.9f\n", seconds, delete_seconds, shell_delete_seconds, flushed_seconds,
            decode_write_seconds);
    fclose(result);
    return 0;
}

struct launcher_figures {
    std::vector<double> extract, total, cleanup;
    run_record memory_run;
    long long child[6];  // working_set, peak_working_set, pagefile, peak_pagefile, private_usage, committed_private
};

static const char* const child_keys[6] = {"working_set", "peak_working_set", "pagefile", "peak_pagefile",
                                          "private_usage", "committed_private"};

// Runs the launcher repetitions times for its times, then once more while
// polling its memory (the poll's own cost stays out of the times).
static bool measure_launcher(const wchar_t* launcher, int repetitions, launcher_figures* figures) {
    std::wstring report = temp_path(L"onefile_bench_app_report.txt");
    SetEnvironmentVariableW(L"BENCH_APP_REPORT", report.c_str());
    std::wstring command = std::wstring(L"\"") + launcher + L"\"";
    for (int i = 0; i <= repetitions; ++i) {
        DeleteFileW(report.c_str());
        run_record run = run_program(command, i == repetitions ? 5 : 0);
        long long entered = report_value(report, "entered_qpc");
        long long returned = report_value(report, "returned_qpc");
        if (!run.ok || run.exit_code != 0 || entered < 0 || returned < 0) {
            fprintf(stderr, "error: %s failed (exit code %lu, report %s)\n", narrow(launcher).c_str(),
                    run.exit_code, entered < 0 ? "missing" : "present");
            return false;
        }
        if (i == repetitions) {
            figures->memory_run = run;
            for (int k = 0; k < 6; ++k) figures->child[k] = report_value(report, child_keys[k]);
            break;
        }
        figures->extract.push_back(qpc_seconds(entered - run.started_qpc));
        figures->total.push_back(qpc_seconds(run.ended_qpc - run.started_qpc));
        figures->cleanup.push_back(qpc_seconds(run.ended_qpc - returned));
    }
    DeleteFileW(report.c_str());
    return true;
}

static double mb(unsigned long long bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

static void print_memory(const char* name, const launcher_figures& f) {
    const PROCESS_MEMORY_COUNTERS_EX& p = f.memory_run.memory;
    printf("bench: memory=%s parent_peak_ws_mb=%.1f parent_peak_pagefile_mb=%.1f child_ws_mb=%.1f "
           "child_peak_ws_mb=%.1f child_pagefile_mb=%.1f child_private_mb=%.1f child_committed_private_mb=%.1f\n",
           name, mb(p.PeakWorkingSetSize), mb(p.PeakPagefileUsage), mb(f.child[0]), mb(f.child[1]), mb(f.child[2]),
           mb(f.child[4]), mb(f.child[5]));
}

// A variant started in the rounds: a number of writer threads, or
// late_child_variant, the launcher whose child starts once the folder is
// filled.
enum { late_child_variant = -1 };

struct writer_variant {
    int writers;
    const wchar_t* launcher;
    launcher_figures figures;
};

// The variants' starts in turn, repetitions rounds, then one more start
// each for memory.
static bool measure_variants(std::vector<writer_variant>* variants, int repetitions) {
    for (int i = 0; i < repetitions; ++i) {
        for (writer_variant& v : *variants) {
            launcher_figures once;
            if (!measure_launcher(v.launcher, 1, &once)) return false;
            v.figures.extract.push_back(once.extract[0]);
            v.figures.total.push_back(once.total[0]);
            v.figures.memory_run = once.memory_run;
        }
    }
    return true;
}

static int run_all(const char* payload_path, const wchar_t* launcher, const wchar_t* keep_launcher,
                   const wchar_t* windowless_launcher, int repetitions, std::vector<writer_variant>* variants) {
    payload_file payload;
    if (!load_payload_file(payload_path, &payload)) return 1;

    std::vector<double> decode;
    walk_totals totals = {0, 0};
    for (int i = 0; i < repetitions; ++i) {
        double start = bench_now();
        if (!walk_archive(payload, nullptr, &totals)) {
            fprintf(stderr, "error: can't decode '%s'\n", payload_path);
            return 1;
        }
        decode.push_back(bench_now() - start);
    }
    free(payload.bytes);

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring result = temp_path(L"onefile_bench_write_result.txt");
    wchar_t wide_payload[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, payload_path, -1, wide_payload, MAX_PATH);
    std::vector<double> write, removal, shell_removal, flushed_write, decode_write;
    for (int i = 0; i < repetitions; ++i) {
        DeleteFileW(result.c_str());
        std::wstring command = std::wstring(L"\"") + self + L"\" write \"" + wide_payload + L"\" \"" + result + L"\"";
        run_record run = run_program(command, 0);
        FILE* file = _wfopen(result.c_str(), L"r");
        double seconds = -1, delete_seconds = -1, shell_delete_seconds = -1, flushed_seconds = -1;
        double decode_write_seconds = -1;
        if (file != nullptr) {
            if (fscanf(file, "%lf %lf %lf %lf %lf", &seconds, &delete_seconds, &shell_delete_seconds, &flushed_seconds,
                       &decode_write_seconds) != 5)
                seconds = -1;
            fclose(file);
        }
        if (!run.ok || run.exit_code != 0 || seconds < 0) {
            fprintf(stderr, "error: the write phase failed\n");
            return 1;
        }
        write.push_back(seconds);
        removal.push_back(delete_seconds);
        shell_removal.push_back(shell_delete_seconds);
        flushed_write.push_back(flushed_seconds);
        decode_write.push_back(decode_write_seconds);
    }
    DeleteFileW(result.c_str());

    launcher_figures shipped, kept, windowless;
    if (!measure_launcher(launcher, repetitions, &shipped)) return 1;
    if (!measure_launcher(keep_launcher, repetitions, &kept)) return 1;
    if (!measure_launcher(windowless_launcher, repetitions, &windowless)) return 1;
    if (!measure_variants(variants, repetitions)) return 1;

    double t_decode = median_of(decode), t_write = median_of(write);
    double t_extract = median_of(shipped.extract), t_total = median_of(shipped.total);
    double t_cleanup = median_of(shipped.cleanup);
    printf("%llu entries, %llu content bytes; %d repetitions, medians in ms:\n", totals.entries,
           totals.content_bytes, repetitions);
    printf("  T_decode  %9.1f\n  T_write   %9.1f\n  T_extract %9.1f\n  T_total   %9.1f\n  T_cleanup %9.1f\n",
           t_decode * 1e3, t_write * 1e3, t_extract * 1e3, t_total * 1e3, t_cleanup * 1e3);
    printf("  deleting the written folder: remove_directory_tree %.1f, SHFileOperationW %.1f\n",
           median_of(removal) * 1e3, median_of(shell_removal) * 1e3);
    printf("  T_write with each file flushed %.1f\n", median_of(flushed_write) * 1e3);
    double t_decode_write = median_of(decode_write);
    printf("  T_decode_write (one thread, one process) %.1f\n", t_decode_write * 1e3);
    printf("  T_extract / (T_decode + T_write) = %.3f\n  T_extract / T_decode_write = %.3f\n"
           "  T_total / T_extract = %.3f\n",
           t_extract / (t_decode + t_write), t_extract / t_decode_write, t_total / t_extract);
    printf("  keep-decoder launcher: T_extract %.1f, T_total %.1f\n", median_of(kept.extract) * 1e3,
           median_of(kept.total) * 1e3);
    printf("  windowless launcher: T_extract %.1f, T_total %.1f, T_cleanup %.1f\n", median_of(windowless.extract) * 1e3,
           median_of(windowless.total) * 1e3, median_of(windowless.cleanup) * 1e3);
    printf("bench: decode_ms=%.1f write_ms=%.1f extract_ms=%.1f total_ms=%.1f cleanup_ms=%.1f "
           "keep_extract_ms=%.1f keep_total_ms=%.1f windowless_extract_ms=%.1f windowless_total_ms=%.1f "
           "windowless_cleanup_ms=%.1f remove_tree_ms=%.1f shell_delete_ms=%.1f flushed_write_ms=%.1f "
           "decode_write_ms=%.1f entries=%llu repetitions=%d\n",
           t_decode * 1e3, t_write * 1e3, t_extract * 1e3, t_total * 1e3, t_cleanup * 1e3,
           median_of(kept.extract) * 1e3, median_of(kept.total) * 1e3, median_of(windowless.extract) * 1e3,
           median_of(windowless.total) * 1e3, median_of(windowless.cleanup) * 1e3, median_of(removal) * 1e3,
           median_of(shell_removal) * 1e3, median_of(flushed_write) * 1e3, t_decode_write * 1e3, totals.entries,
           repetitions);
    print_memory("released", shipped);
    print_memory("kept", kept);
    for (const writer_variant& v : *variants) {
        const PROCESS_MEMORY_COUNTERS_EX& p = v.figures.memory_run.memory;
        if (v.writers == late_child_variant) {
            printf("  child started once the folder is filled: T_extract %.1f, T_total %.1f\n",
                   median_of(v.figures.extract) * 1e3, median_of(v.figures.total) * 1e3);
            printf("bench: late_child_extract_ms=%.1f late_child_total_ms=%.1f\n", median_of(v.figures.extract) * 1e3,
                   median_of(v.figures.total) * 1e3);
            continue;
        }
        printf("  %d writer threads: T_extract %.1f, T_total %.1f, T_extract / (T_decode + T_write) %.3f, parent peak "
               "working set %.1f MB\n",
               v.writers, median_of(v.figures.extract) * 1e3, median_of(v.figures.total) * 1e3,
               median_of(v.figures.extract) / (t_decode + t_write), mb(p.PeakWorkingSetSize));
        printf("bench: writers_%d_extract_ms=%.1f writers_%d_total_ms=%.1f writers_%d_parent_peak_ws_mb=%.1f "
               "writers_%d_parent_peak_pagefile_mb=%.1f\n",
               v.writers, median_of(v.figures.extract) * 1e3, v.writers, median_of(v.figures.total) * 1e3, v.writers,
               mb(p.PeakWorkingSetSize), v.writers, mb(p.PeakPagefileUsage));
    }
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && wcscmp(argv[1], L"write") == 0) return write_once(narrow(argv[2]).c_str(), argv[3]);
    if (argc >= 6 && wcscmp(argv[1], L"run") == 0) {
        int repetitions = argc >= 7 ? _wtoi(argv[6]) : default_repetitions;
        if (repetitions < 1) {
            fprintf(stderr, "error: repetitions must be at least 1\n");
            return 2;
        }
        std::vector<writer_variant> variants;
        for (int i = 7; i < argc; ++i) {
            const wchar_t* equals = wcschr(argv[i], L'=');
            if (equals == nullptr) {
                fprintf(stderr, "error: '%s' is not WRITERS=LAUNCHER or late=LAUNCHER\n", narrow(argv[i]).c_str());
                return 2;
            }
            int writers = wcsncmp(argv[i], L"late=", 5) == 0 ? int(late_child_variant) : _wtoi(argv[i]);
            variants.push_back(writer_variant{writers, equals + 1, {}});
        }
        return run_all(narrow(argv[2]).c_str(), argv[3], argv[4], argv[5], repetitions, &variants);
    }
    fprintf(stderr,
            "usage: startup_bench run PAYLOAD LAUNCHER KEEP_LAUNCHER WINDOWLESS_LAUNCHER [REPETITIONS [VARIANT=LAUNCHER...]]\n"
            "       startup_bench write PAYLOAD RESULT_FILE\n");
    return 2;
}
