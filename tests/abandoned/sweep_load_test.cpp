// Sweeping under load, and what it costs a start. Figures are printed,
// never asserted: the ratio of a start's time to run_code with abandoned
// folders being removed to that of a start without them.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <set>
#include <vector>

#include "abandoned_support.h"

namespace {

// The counts are sized against each other: 20 launches at once beside 40 abandoned runs, and 100
// abandoned runs against at most 40 starts in the series.
const int concurrent_launches = 20;
const int abandoned_beside_concurrent = 40;
const int abandoned_in_series = 100;
// Enough starts for the series at the sweep's bound per start, and more.
const int series_start_limit = 40;
// Starts whose child returns at once, beside this many abandoned runs.
const int short_starts = 8;
const int short_runs_abandoned = 30;

// Fills temp with count abandoned runs: one made by killing a real run,
// the rest copies of it. Returns their names.
std::set<std::wstring> make_abandoned_runs(const run_folder& folder, int count) {
    // An empty set means even the genuine run could not be made, and each test then fails its size
    // check. Copies that fail are dropped, so the set can also come back smaller than count.
    std::set<std::wstring> names;
    std::wstring genuine = make_abandoned_run(folder);
    if (genuine.empty()) return names;
    names.insert(genuine);
    // Copies are numbered from 1, because the genuine run already accounts for the first name.
    // With count 40 that gives the genuine run and copies 1 to 39.
    for (int i = 1; i < count; ++i) {
        std::wstring copy = copy_abandoned_run(folder.temp, genuine, i);
        if (!copy.empty()) names.insert(copy);
    }
    return names;
}

// How many of the runs still have their folder or their mark.
size_t runs_left(const run_folder& folder, const std::set<std::wstring>& names) {
    size_t left = 0;
    for (const std::wstring& name : names) {
        std::wstring path = folder.temp + L"\\" + name;
        // A run counts as left while either its folder or its mark remains, so a run whose folder
        // is gone but whose mark stays is not yet removed.
        if (path_exists(path) || path_exists(path + L".mark")) ++left;
    }
    return left;
}

// Both times are in milliseconds from just before the launcher is started. When the application
// never wrote its entry time, to_run_code_ms stays 0.
struct timed_start {
    DWORD exit_code = 0;
    double to_run_code_ms = 0;
    double total_ms = 0;
};

double qpc_ms(long long ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Converts counter ticks to milliseconds. At a frequency of 10,000,000 per second, 25,000,000
    // ticks give 2500 ms.
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

timed_start time_start(const run_folder& folder, int exit_code, DWORD pause_ms) {
    std::wstring entered = folder.report_path + L".entered";
    // A file left over from an earlier start would make this start's entry time wrong, so it is
    // removed first.
    DeleteFileW(entered.c_str());
    // An empty report path asks for no report, and the application is told only where to write its
    // entry time.
    process_options o = app_options(folder, L"", exit_code, pause_ms);
    o.environment[L"TESTAPP_ENTERED"] = entered;
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    process_result r = run_process(o);
    QueryPerformanceCounter(&after);
    timed_start t;
    t.exit_code = r.exit_code;
    // The entry time is a counter reading on the same scale as before, so the difference is the
    // time to run_code. A missing file reads as 0 and is recorded as 0 rather than a negative
    // time.
    long long entered_at = _atoi64(read_file(entered).c_str());
    t.to_run_code_ms = entered_at > 0 ? qpc_ms(entered_at - before.QuadPart) : 0;
    t.total_ms = qpc_ms(after.QuadPart - before.QuadPart);
    DeleteFileW(entered.c_str());
    return t;
}

// Takes its values by copy, so the caller's order is kept. For {3, 1, 2, 4} the sorted middle pair
// 2 and 3 gives 2.5, and for three values the middle one is used.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

TEST(sweep_load, concurrent_starts_while_abandoned_folders_are_removed_keep_their_own) {
    run_folder shared;
    std::set<std::wstring> abandoned = make_abandoned_runs(shared, abandoned_beside_concurrent);
    ASSERT_EQ(static_cast<size_t>(abandoned_beside_concurrent), abandoned.size()) << "abandoned runs not made";
    std::vector<std::wstring> reports(concurrent_launches);
    std::vector<process_options> runs(concurrent_launches);
    for (int i = 0; i < concurrent_launches; ++i) {
        reports[i] = shared.report_path + L"." + std::to_wstring(i);
        process_options& o = runs[i];
        // Exit code i tells the launches apart in the results, and the 1500 ms pause keeps them
        // running at the same time.
        o = app_options(shared, reports[i], i, 1500);
        o.environment[L"TESTAPP_FINAL_REPORT"] = reports[i] + L".final";
        // Every fourth run also starts the executable again from its
        // application: a third process of the run holding the folder.
        if (i % 4 == 0) {
            o.environment[L"TESTAPP_NESTED"] = L"1";
            o.environment[L"TESTAPP_NESTED_REPORT"] = reports[i] + L".nested";
        }
    }
    ULONGLONG start = GetTickCount64();
    std::vector<process_result> results = run_processes_at_once(runs);
    ULONGLONG elapsed = GetTickCount64() - start;
    // Counted straight after the batch, before the later starts below can remove anything more.
    size_t left_after_batch = runs_left(shared, abandoned);

    std::set<std::wstring> folders;
    std::string expected_files;
    for (int i = 0; i < concurrent_launches; ++i) {
        EXPECT_EQ(static_cast<DWORD>(i), results[i].exit_code) << "launch " << i << "\n" << describe(results[i]);
        std::string first = read_file(reports[i]), last = read_file(reports[i] + L".final");
        // The first launch's file list becomes the reference that every launch must match, both at
        // its start and at its end.
        if (expected_files.empty()) expected_files = report_files(first);
        EXPECT_FALSE(expected_files.empty());
        EXPECT_EQ(expected_files, report_files(first)) << "launch " << i << " at its start";
        EXPECT_EQ(expected_files, report_files(last)) << "launch " << i << " at its end: its folder was touched";
        if (i % 4 == 0) {
            std::string nested = read_file(reports[i] + L".nested");
            // The nested process must report the same module as its run, so the third process uses
            // the run's folder and does not extract its own.
            EXPECT_EQ(report_value(first, "module"), report_value(nested, "module")) << "launch " << i;
            EXPECT_EQ(expected_files, report_files(nested)) << "launch " << i << "'s nested process";
        }
        // Twenty distinct parent folders show that no two launches shared an extraction folder.
        folders.insert(parent_folder(report_value(first, "module")));
        for (const wchar_t* extra : {L"", L".final", L".nested"}) DeleteFileW((reports[i] + extra).c_str());
    }
    EXPECT_EQ(static_cast<size_t>(concurrent_launches), folders.size()) << "extraction folders were shared";

    // What the batch left, later starts finish.
    int later_starts = 0;
    // At most five more starts, and only while anything at all is left in temp, including marks.
    for (; later_starts < 5 && !list_folder(shared.temp).empty(); ++later_starts) {
        process_result r = run_process(app_options(shared, L"", 1, 1500));
        EXPECT_EQ(1u, r.exit_code) << describe(r);
    }
    std::vector<std::wstring> left = list_folder(shared.temp);
    EXPECT_TRUE(left.empty()) << left.size() << " left, first " << (left.empty() ? "" : to_utf8(left[0]));
    printf("[ figures  ] %d launches at once beside %d abandoned runs: %llu ms; %zu abandoned left after them, "
           "%d later starts to clear the rest\n",
           concurrent_launches, abandoned_beside_concurrent, elapsed, left_after_batch, later_starts);
}

TEST(sweep_load, a_hundred_abandoned_folders_go_over_a_series_of_starts) {
    run_folder sweeping, quiet;
    std::set<std::wstring> abandoned = make_abandoned_runs(sweeping, abandoned_in_series);
    ASSERT_EQ(static_cast<size_t>(abandoned_in_series), abandoned.size()) << "abandoned runs not made";
    // Starts beside the abandoned runs and starts in an empty folder, in
    // turn and each first every other time, so that both meet the same
    // machine.
    std::vector<double> with_run_code, without_run_code, with_total, without_total;
    int starts = 0;
    // The series stops either at the start limit or once every abandoned run is gone, so starts
    // also counts how many starts the removal took.
    for (; starts < series_start_limit && runs_left(sweeping, abandoned) > 0; ++starts) {
        timed_start with, without;
        if (starts % 2 == 0) {
            // Exit codes are kept below 256 and follow the start number, so each start's result
            // can be checked.
            with = time_start(sweeping, starts % 256, 1000);
            without = time_start(quiet, starts % 256, 1000);
        } else {
            without = time_start(quiet, starts % 256, 1000);
            with = time_start(sweeping, starts % 256, 1000);
        }
        EXPECT_EQ(static_cast<DWORD>(starts % 256), with.exit_code);
        EXPECT_EQ(static_cast<DWORD>(starts % 256), without.exit_code);
        size_t left = runs_left(sweeping, abandoned);
        printf("[ figures  ] start %2d: %4.0f ms to run_code (%4.0f ms without abandoned runs), %4.0f ms in all "
               "(%4.0f ms), %3zu abandoned left\n",
               starts + 1, with.to_run_code_ms, without.to_run_code_ms, with.total_ms, without.total_ms, left);
        with_run_code.push_back(with.to_run_code_ms);
        without_run_code.push_back(without.to_run_code_ms);
        with_total.push_back(with.total_ms);
        without_total.push_back(without.total_ms);
    }
    EXPECT_EQ(0u, runs_left(sweeping, abandoned)) << "abandoned runs left after " << starts << " starts";
    std::vector<std::wstring> left = list_folder(sweeping.temp);
    EXPECT_TRUE(left.empty()) << left.size() << " left, first " << (left.empty() ? "" : to_utf8(left[0]));
    // Medians keep one slow start from skewing the ratio, which compares starts with abandoned
    // runs present against starts without them.
    double ratio = median(with_run_code) / median(without_run_code);
    // Sorting happens after the medians were taken, which copy their input, so front and back are
    // the fastest and the slowest start here.
    std::sort(without_run_code.begin(), without_run_code.end());
    printf("[ figures  ] time to run_code without abandoned runs ranged from %.0f to %.0f ms\n",
           without_run_code.front(), without_run_code.back());
    printf("[ figures  ] %d abandoned runs removed in %d starts; median time to run_code %.0f ms with them, %.0f ms "
           "without, ratio %.2f; median whole start %.0f ms and %.0f ms, ratio %.2f\n",
           abandoned_in_series, starts, median(with_run_code), median(without_run_code), ratio, median(with_total),
           median(without_total), median(with_total) / median(without_total));
}

TEST(sweep_load, a_child_that_ends_at_once_keeps_its_parent_waiting_briefly) {
    run_folder sweeping, quiet;
    std::set<std::wstring> abandoned = make_abandoned_runs(sweeping, short_runs_abandoned);
    ASSERT_EQ(static_cast<size_t>(short_runs_abandoned), abandoned.size()) << "abandoned runs not made";
    std::vector<double> with_total, without_total;
    for (int i = 0; i < short_starts; ++i) {
        timed_start with, without;
        if (i % 2 == 0) {
            // A pause of 0 makes the child return at once, so any time the parent spends on the
            // sweep shows in the total.
            with = time_start(sweeping, i, 0);
            without = time_start(quiet, i, 0);
        } else {
            without = time_start(quiet, i, 0);
            with = time_start(sweeping, i, 0);
        }
        EXPECT_EQ(static_cast<DWORD>(i), with.exit_code);
        EXPECT_EQ(static_cast<DWORD>(i), without.exit_code);
        with_total.push_back(with.total_ms);
        without_total.push_back(without.total_ms);
    }
    size_t left = runs_left(sweeping, abandoned);
    printf("[ figures  ] %d starts whose child returns at once: median %.0f ms in all beside %d abandoned runs, "
           "%.0f ms without, ratio %.2f; %zu runs removed meanwhile\n",
           short_starts, median(with_total), short_runs_abandoned, median(without_total),
           median(with_total) / median(without_total), abandoned.size() - left);
    // Only progress is required here: at least one abandoned run removed over the short starts,
    // not all of them.
    EXPECT_LT(left, abandoned.size()) << "short runs removed nothing at all";
}
