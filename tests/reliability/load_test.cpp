// Many launches of one executable, at once and in a row: every run gets its
// own extraction folder and its own exit code, and none leaves anything in
// the temporary folder. Figures are printed, never asserted.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <vector>

#include "launch_support.h"

// Launches started together: more than the machine has cores, so unpacking,
// naming and deleting really overlap.
static const int concurrent_launches = 20;
// Launches in a row unless RELIABILITY_SEQUENTIAL_RUNS says otherwise.
static const int default_sequential_launches = 200;

TEST(load, concurrent_launches_get_their_own_folders_and_exit_codes) {
    run_folder shared;  // one TMP for all, so their names must not meet
    std::vector<std::wstring> reports(concurrent_launches);
    std::vector<process_options> runs(concurrent_launches);
    for (int i = 0; i < concurrent_launches; ++i) {
        reports[i] = shared.report_path + L"." + std::to_wstring(i);
        process_options& o = runs[i];
        o = shared.options(beside_tests(L"e2e_app"));
        o.environment[L"TESTAPP_REPORT"] = reports[i];
        o.environment[L"TESTAPP_EXIT"] = std::to_wstring(i);
        // Everyone still running when the last one unpacks.
        o.environment[L"TESTAPP_SLEEP_MS"] = L"500";
        o.timeout_ms = 120000;
    }
    ULONGLONG start = GetTickCount64();
    std::vector<process_result> results = run_processes_at_once(runs);
    printf("[ figures  ] %d launches at once: %llu ms\n", concurrent_launches, GetTickCount64() - start);

    std::set<std::wstring> folders;
    for (int i = 0; i < concurrent_launches; ++i) {
        EXPECT_EQ(static_cast<DWORD>(i), results[i].exit_code) << "launch " << i << "\n" << describe(results[i]);
        std::wstring module = report_value(read_file(reports[i]), "module");
        DeleteFileW(reports[i].c_str());
        EXPECT_FALSE(module.empty()) << "launch " << i << " wrote no report";
        folders.insert(parent_folder(module));
    }
    EXPECT_EQ(static_cast<size_t>(concurrent_launches), folders.size()) << "extraction folders were shared";
    std::vector<std::wstring> left = list_folder(shared.temp);
    EXPECT_TRUE(left.empty()) << left.size() << " leftovers, first " << (left.empty() ? "" : to_utf8(left[0]));
}

TEST(load, launches_in_a_row_leave_nothing_behind) {
    const char* setting = getenv("RELIABILITY_SEQUENTIAL_RUNS");
    int count = setting != nullptr ? atoi(setting) : default_sequential_launches;
    ASSERT_GT(count, 0) << "RELIABILITY_SEQUENTIAL_RUNS must be a positive count";
    run_folder shared;
    int leftovers = 0, wrong_codes = 0;
    ULONGLONG start = GetTickCount64();
    for (int i = 0; i < count; ++i) {
        process_options o = shared.options(beside_tests(L"e2e_app"));
        o.environment[L"TESTAPP_REPORT"] = L"";
        o.environment[L"TESTAPP_EXIT"] = std::to_wstring(i % 256);
        process_result r = run_process(o);
        if (r.exit_code != static_cast<DWORD>(i % 256)) {
            ++wrong_codes;
            ADD_FAILURE() << "launch " << i << "\n" << describe(r);
        }
        std::vector<std::wstring> left = list_folder(shared.temp);
        if (!left.empty()) {
            ++leftovers;
            ADD_FAILURE() << "launch " << i << " left " << to_utf8(left[0]);
            for (const std::wstring& name : left) remove_tree(shared.temp + L"\\" + name);
        }
    }
    ULONGLONG elapsed = GetTickCount64() - start;
    printf("[ figures  ] %d launches in a row: %llu ms, %.0f ms each; %d leftovers, %d wrong exit codes\n", count,
           elapsed, static_cast<double>(elapsed) / count, leftovers, wrong_codes);
}
