// Faults from outside the launcher: its child killed, the disk full while
// unpacking, a relaunch after the parent has gone, and temporary folders
// and executables at unusual paths.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "launch_support.h"
#include "report_lines.h"

namespace {

// Generous bounds for polling under an emulator on a loaded machine; only
// a hang reaches them.
const DWORD report_wait_ms = 60000;

// Makes every folder of path (a plain absolute path, possibly longer than
// MAX_PATH).
bool make_folders(const std::wstring& path) {
    for (size_t at = path.find(L'\\', 3); ; at = path.find(L'\\', at + 1)) {
        std::wstring part = L"\\\\?\\" + path.substr(0, at);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        if (at == std::wstring::npos) return true;
    }
}

// A folder path inside base exactly length units long, in pieces of at
// most 49 units.
std::wstring folder_of_length(const std::wstring& base, size_t length) {
    std::wstring path = base;
    for (wchar_t c = L'a'; path.size() + 50 < length; ++c) path += L"\\" + std::wstring(48, c);
    return path + L"\\" + std::wstring(length - path.size() - 1, L'z');
}

const wchar_t non_ascii_name[] = L"Temp \x00e9t\x00e9 \x4e2d\x6587 \x0416 \xd83d\xde00";

}  // namespace

TEST(faults, child_killed_from_outside_hands_its_kill_code_to_the_parent) {
    const DWORD kill_codes[] = {9, 0xC000013A};
    for (DWORD kill_code : kill_codes) {
        run_folder folder;
        process_options o = folder.options(beside_tests(L"e2e_app"));
        o.environment[L"TESTAPP_SLEEP_MS"] = L"600000";
        process_result r;
        std::thread launch([&r, o] { r = run_process(o); });
        std::string report = wait_for_report(folder.report_path, report_wait_ms);
        DWORD child_id = wcstoul(report_value(report, "pid").c_str(), nullptr, 10);
        HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, child_id);
        EXPECT_NE(nullptr, child) << "no running child found from the report: " << report;
        if (child != nullptr) {
            EXPECT_TRUE(TerminateProcess(child, kill_code));
            CloseHandle(child);
        }
        launch.join();
        EXPECT_EQ(kill_code, r.exit_code) << describe(r);
        EXPECT_TRUE(list_folder(folder.temp).empty()) << "the extraction folder outlived the killed child";
    }
}

TEST(faults, full_disk_while_unpacking_reports_the_system_reason_with_exit_code_2) {
    std::string why;
    std::wstring temp = make_small_disk_run_folder(&why);
    ASSERT_FALSE(temp.empty()) << why;
    run_folder folder(temp);
    process_result r = run_process(folder.options(beside_tests(L"disk_filler")));
    EXPECT_EQ(2u, r.exit_code) << describe(r);
    EXPECT_TRUE(is_write_failure_report(r.err, "112")) << describe(r);
    EXPECT_EQ("", r.out);
    // Fatal reports clean nothing up: the folder stays, and its run mark
    // beside it, for a later start to remove.
    std::vector<std::wstring> left = list_folder(folder.temp, L"onefile_*");
    ASSERT_EQ(2u, left.size());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left[0] + L".mark", left[1]);
    DWORD attributes = GetFileAttributesW((folder.temp + L"\\" + left[0]).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    printf("[ figures  ] full disk: %s", r.err.c_str());
}

// The disk fills while the writers write several files side by side: the
// folder holds what a single writer leaves, whichever file met the full
// disk first. The files that exist are the first ones in archive order,
// each whole but the last, and none after a gap: a writer's file after the
// one that failed (and its folder) is taken away again. They used to stay,
// empty or cut short.
TEST(faults, full_disk_with_writers_side_by_side_leaves_what_a_single_writer_leaves) {
    std::string why;
    std::wstring temp = make_small_disk_run_folder(&why);
    ASSERT_FALSE(temp.empty()) << why;
    run_folder folder(temp);
    process_result r = run_process(folder.options(beside_tests(L"disk_filler_parts")));
    EXPECT_EQ(2u, r.exit_code) << describe(r);
    EXPECT_TRUE(is_write_failure_report(r.err, "112")) << describe(r);
    std::vector<std::wstring> left = list_folder(folder.temp, L"onefile_*");
    ASSERT_EQ(2u, left.size());
    std::sort(left.begin(), left.end());
    const std::wstring run = folder.temp + L"\\" + left[0];
    // The parts, in archive order: part<i> in folder p<i / 5>, 100000 bytes
    // each (tests/reliability/CMakeLists.txt).
    std::vector<long long> sizes;
    for (int i = 0; i < 30; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        std::wstring path = run + L"\\p" + std::to_wstring(i / 5) + L"\\part" + std::to_wstring(i) + L".bin";
        bool found = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
        sizes.push_back(found ? static_cast<long long>(data.nFileSizeLow) : -1);
    }
    size_t present = 0;
    while (present < sizes.size() && sizes[present] >= 0) ++present;
    std::string seen;
    for (long long size : sizes) seen += std::to_string(size) + " ";
    EXPECT_LT(present, sizes.size()) << "the disk did not fill: " << seen;
    for (size_t i = 0; i + 1 < present; ++i) EXPECT_EQ(100000, sizes[i]) << "part" << i << " cut short: " << seen;
    for (size_t i = present; i < sizes.size(); ++i) EXPECT_EQ(-1, sizes[i]) << "part" << i << " left: " << seen;
    // No folder made for the parts taken away.
    for (size_t folder_index = present == 0 ? 0 : (present - 1) / 5 + 1; folder_index < 6; ++folder_index)
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((run + L"\\p" + std::to_wstring(folder_index)).c_str()))
            << "p" << folder_index << " left: " << seen;
    printf("[ figures  ] parts left (bytes, -1: none): %s\n", seen.c_str());
}

TEST(faults, relaunch_after_the_parent_has_gone_is_a_normal_parent) {
    run_folder folder;
    std::wstring later_report = folder.report_path + L".later";
    process_options o = folder.options(beside_tests(L"e2e_app"));
    o.environment[L"TESTAPP_HOLD"] =
        quote_command_line({beside_tests(L"after_parent"), later_report, beside_tests(L"e2e_app")});
    o.environment[L"TESTAPP_EXIT"] = L"4";
    process_result r = run_process(o);
    EXPECT_EQ(4u, r.exit_code) << describe(r);
    std::string first = read_file(folder.report_path);
    std::string later = wait_for_report(later_report, report_wait_ms);
    std::wstring done = later_report + L".done";
    for (ULONGLONG start = GetTickCount64(); read_file(done).empty() && GetTickCount64() - start < report_wait_ms;)
        Sleep(50);
    EXPECT_EQ("4", read_file(done)) << "the relaunch's exit code (TESTAPP_EXIT is inherited)";
    DeleteFileW(later_report.c_str());
    DeleteFileW(done.c_str());

    ASSERT_FALSE(later.empty()) << "the relaunch wrote no report";
    std::wstring first_parent = report_value(first, "OMBRIX_ONEFILE_PARENT");
    EXPECT_NE(first_parent, report_value(later, "OMBRIX_ONEFILE_PARENT")) << "it joined the parent that had gone";
    EXPECT_NE(parent_folder(report_value(first, "module")), parent_folder(report_value(later, "module")));
    EXPECT_NE(std::string::npos, later.find("file=" )) << "a parent unpacks everything";
    EXPECT_TRUE(list_folder(folder.temp).empty()) << "leftovers after the relaunch";
}

TEST(faults, unusual_temp_folders_and_executable_folders_work) {
    std::wstring base = make_temp_folder(L"ombrix_rel_paths");
    std::wstring odd = base + L"\\" + non_ascii_name;
    // The system's temporary path and process start stop at MAX_PATH (Wine's
    // GetTempPathW fails with error 206 past it, CreateProcessW with error
    // 2). Up to there the launcher unpacks, runs and cleans up, also where
    // the extraction folder's files lie past MAX_PATH. Beyond it the
    // launcher reports the template it could not expand, creates nothing
    // and ends through its fail-fast abort.
    const DWORD fail_fast_code = 0xC0000409;
    struct row {
        const char* what;
        std::wstring temp;    // TMP and TEMP
        std::wstring folder;  // where e2e_app.exe is copied; empty: where it was built
        DWORD exit_code;
        size_t left;          // folders left in TMP
    } rows[] = {
        {"non-ASCII temp folder", odd + L"\\tmp", L"", 6, 0},
        {"200-unit temp folder", folder_of_length(base + L"\\long_tmp", 200), L"", 6, 0},
        {"temp folder at MAX_PATH", folder_of_length(base + L"\\longer_tmp", MAX_PATH - 2), L"", 6, 0},
        {"temp folder past MAX_PATH", folder_of_length(base + L"\\longest_tmp", 300), L"", fail_fast_code, 0},
        {"non-ASCII executable folder", base + L"\\tmp1", odd + L"\\bin", 6, 0},
        {"executable at MAX_PATH", base + L"\\tmp2", folder_of_length(base + L"\\long_bin", MAX_PATH - 13), 6, 0},
    };
    for (const row& c : rows) {
        ASSERT_TRUE(make_folders(c.temp)) << c.what;
        std::wstring exe = beside_tests(L"e2e_app");
        if (!c.folder.empty()) {
            ASSERT_TRUE(make_folders(c.folder)) << c.what;
            std::wstring copy = c.folder + L"\\e2e_app.exe";
            ASSERT_TRUE(CopyFileW((L"\\\\?\\" + exe).c_str(), (L"\\\\?\\" + copy).c_str(), FALSE)) << c.what;
            exe = copy;
        }
        run_folder folder(c.temp);
        process_options o = folder.options(exe);
        o.environment[L"TESTAPP_EXIT"] = L"6";
        process_result r = run_process(o);
        EXPECT_EQ(c.exit_code, r.exit_code) << c.what << "\n" << describe(r);
        if (c.exit_code == fail_fast_code) {
            EXPECT_EQ(report_line(report_expansion_failed, "{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}"), r.err)
                << c.what;
        }
        std::vector<std::wstring> left = list_folder(L"\\\\?\\" + c.temp);
        EXPECT_EQ(c.left, left.size()) << c.what << ": left " << (left.empty() ? "" : to_utf8(left[0]));
        if (c.exit_code != 6) continue;
        std::string report = read_file(folder.report_path);
        EXPECT_EQ(c.temp, parent_folder(parent_folder(report_value(report, "module")))) << c.what;
        EXPECT_EQ(exe, report_value(report, "argv")) << c.what;
        EXPECT_NE(std::string::npos, report.find("file=")) << c.what << ": the application saw no files";
    }
    remove_tree(base);
}

// The launcher's abort for broken limits. Where the processor has fail-fast
// support (Windows 8 and later, and Wine) it is the fail-fast request; where
// it lacks it (Windows 7 and older) that request would be an access
// violation, so the abort raises the non-continuable fatal-exit status.
// Both ways are taken here, each in a process of its own.
TEST(faults, abort_ends_with_its_own_status_with_or_without_fail_fast_support) {
    const DWORD fail_fast_code = 0xC0000409;
    bool supported = IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE) != FALSE;
    struct row {
        const wchar_t* way;
        DWORD exit_code;
    } rows[] = {
        {L"instruction", fail_fast_code},
        {L"no-instruction", STATUS_FATAL_APP_EXIT},
        {L"queried", supported ? fail_fast_code : DWORD(STATUS_FATAL_APP_EXIT)},
    };
    for (const row& c : rows) {
        process_options o;
        o.command_line = quote_command_line({beside_tests(L"fail_fast_probe"), c.way});
        process_result r = run_process(o);
        EXPECT_EQ(c.exit_code, r.exit_code) << to_utf8(c.way) << "\n" << describe(r);
        // Wine differs: its debugger writes a crash report on the process's
        // standard output for an unhandled exception; Windows writes nothing.
        if (c.exit_code == STATUS_FATAL_APP_EXIT && running_under_wine())
            EXPECT_NE(std::string::npos, r.out.find("Unhandled exception: 0x40000015")) << to_utf8(c.way);
        else
            EXPECT_EQ("", r.out) << to_utf8(c.way);
    }
}

// A TMP in the \\?\ or \\.\ form names the same folder as the plain one:
// the launcher unpacks there, runs, and its clean-up removes the folder at
// once (it used to take such a path for a network one, retry for 2 s and
// leave the folder).
TEST(faults, temp_folder_in_the_long_or_device_form_is_removed) {
    for (const wchar_t* prefix : {L"\\\\?\\", L"\\\\.\\"}) {
        run_folder folder;
        process_options o = folder.options(beside_tests(L"e2e_app"));
        o.environment[L"TMP"] = prefix + folder.temp;
        o.environment[L"TEMP"] = prefix + folder.temp;
        o.environment[L"TESTAPP_EXIT"] = L"6";
        process_result r = run_process(o);
        EXPECT_EQ(6u, r.exit_code) << to_utf8(prefix) << "\n" << describe(r);
        std::wstring extracted_in = parent_folder(parent_folder(report_value(read_file(folder.report_path), "module")));
        EXPECT_TRUE(extracted_in == folder.temp || extracted_in == prefix + folder.temp)
            << to_utf8(prefix) << ": unpacked in " << to_utf8(extracted_in);
        std::vector<std::wstring> left = list_folder(folder.temp);
        EXPECT_TRUE(left.empty()) << to_utf8(prefix) << ": left " << (left.empty() ? "" : to_utf8(left[0]));
    }
}

// The application leaves a chain of folders one unit long, far past
// MAX_PATH, with a read-only file at its end; the parent's clean-up removes
// it all. RELIABILITY_DEEP_TREE_LEVELS (environment, default 300) sets the
// depth: at 1,600 the recursive walk this replaced ran out of the parent's
// 1 MiB stack, the parent died in its clean-up and the folder stayed, but
// Wine takes minutes to make and walk such a chain (docs/reliability.md).
// tests/windows/remove_tree_test.cpp shows the same fault quickly on a
// small stack.
TEST(faults, deep_tree_made_by_the_application_is_removed) {
    wchar_t levels_text[16] = L"300";
    GetEnvironmentVariableW(L"RELIABILITY_DEEP_TREE_LEVELS", levels_text, 16);
    unsigned long asked = wcstoul(levels_text, nullptr, 10);
    run_folder folder;
    process_options o = folder.options(beside_tests(L"e2e_app"));
    o.environment[L"TESTAPP_DEEP_TREE"] = levels_text;
    o.environment[L"TESTAPP_EXIT"] = L"6";
    o.timeout_ms = 600000;
    process_result r = run_process(o);
    EXPECT_EQ(6u, r.exit_code) << describe(r);
    unsigned long made = r.out.compare(0, 5, "deep=") == 0 ? strtoul(r.out.c_str() + 5, nullptr, 10) : 0;
    // Wine stops where the folder's Unix path reaches 4,096 bytes: some
    // 1,950 levels below a short checkout path. Windows makes them all.
    EXPECT_EQ(asked, made) << r.out;
    std::vector<std::wstring> left = list_folder(folder.temp);
    EXPECT_TRUE(left.empty()) << "left " << (left.empty() ? "" : to_utf8(left[0]));
    printf("[ figures  ] deep tree: %lu levels\n", made);
}

// A write that crosses the file size limit takes only the bytes below it
// and succeeds. Taken for the whole piece, it would lose the rest of the
// file without a word and the application would run on a cut file; the
// launcher writes the rest again, and that write's failure is reported.
TEST(short_write, write_that_takes_fewer_bytes_is_not_taken_for_a_whole_one) {
    wchar_t limit_text[32] = {};
    GetEnvironmentVariableW(L"RELIABILITY_FILE_SIZE_LIMIT", limit_text, 32);
    ASSERT_NE(0, limit_text[0]) << "RELIABILITY_FILE_SIZE_LIMIT is not set: run this test through "
                                   "tests/reliability/file_size_limit.sh (ctest does)";
    DWORD limit = wcstoul(limit_text, nullptr, 10);
    run_folder folder;
    {
        // The limit is in force, and a write across it is short, not failed.
        std::wstring probe = folder.temp + L"\\probe.bin";
        HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        std::string bytes(limit + 100, 'x');
        DWORD written = 0;
        BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        DeleteFileW(probe.c_str());
        ASSERT_TRUE(ok && written == limit) << "no short write at the limit: ok " << ok << ", " << written << " of "
                                            << bytes.size() << " bytes";
    }
    process_result r = run_process(folder.options(beside_tests(L"size_limited")));
    EXPECT_EQ(2u, r.exit_code) << describe(r);
    EXPECT_TRUE(is_write_failure_report(r.err, "-?[0-9]+")) << describe(r);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", read_file(folder.report_path)) << "the application ran on a cut file";
    printf("[ figures  ] short write: %s", r.err.c_str());
}
