// Abandoned extraction folders end to end, with the real launcher under
// Wine: a parent killed while unpacking and while its child runs, a process
// the application started from the same executable outliving its parent,
// folders that are not this launcher's, and a start that inherits an
// earlier run's variables naming a live process of the same executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "abandoned_support.h"
#include "folders/run_mark_text.h"

namespace {

// A start whose child runs long enough for its parent's sweep to get round
// on a quiet machine. Where the sweep must remove something the child also
// lasts until it has (run_until_gone): a busy machine can't outlast that.
const DWORD sweep_pause_ms = 1500;

std::wstring folder_name(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

void expect_nothing_left(const run_folder& folder) {
    std::vector<std::wstring> left = list_folder(folder.temp);
    EXPECT_TRUE(left.empty()) << left.size() << " left, first " << (left.empty() ? "" : to_utf8(left[0]));
}

// A start whose application reports, waits until the file go exists, then
// reports again to final_report, so that a test sees what its folder held
// to the end.
process_options waiting_start(const run_folder& folder, const std::wstring& go, const std::wstring& final_report) {
    process_options o = app_options(folder, folder.report_path, 0, 0);
    o.environment[L"TESTAPP_WAIT_FILE"] = go;
    o.environment[L"TESTAPP_FINAL_REPORT"] = final_report;
    return o;
}

// A later start, its child lasting until its sweep has cleared what was
// there before, its report at folder.report_path + suffix: it ends with
// exit_code and leaves nothing.
void expect_later_start_clears_all(const run_folder& folder, const wchar_t* suffix, int exit_code) {
    std::vector<std::wstring> before;
    for (const std::wstring& name : list_folder(folder.temp)) before.push_back(folder.temp + L"\\" + name);
    process_result next = run_until_gone(app_options(folder, folder.report_path + suffix, exit_code, 0), before);
    EXPECT_EQ(static_cast<DWORD>(exit_code), next.exit_code) << describe(next);
    expect_nothing_left(folder);
}

}  // namespace

TEST(abandoned, parent_killed_while_unpacking_leaves_a_folder_that_the_next_start_removes) {
    run_folder folder;
    process_options o = folder.options(beside_tests(L"slow_unpack"));
    std::atomic<DWORD> parent{0};
    o.started_id = &parent;
    process_result r;
    std::thread launch([&r, o] { r = run_process(o); });
    // Killed as soon as its folder appears, with thousands of files to go.
    std::wstring run_name;
    for (ULONGLONG start = GetTickCount64(); run_name.empty() && GetTickCount64() - start < wait_limit_ms;) {
        std::vector<std::wstring> folders = list_entries(folder.temp, true);
        if (!folders.empty() && parent != 0) run_name = folders[0];
        else Sleep(1);
    }
    bool killed = !run_name.empty() && kill_process(parent, 1);
    // The child, started as soon as the folder was there, waits for the
    // unpacking; it must not outlive the parent that would have told it to go.
    for (ULONGLONG start = GetTickCount64(); killed && has_child_process(parent) && GetTickCount64() - start < wait_limit_ms;)
        Sleep(10);
    EXPECT_FALSE(killed && has_child_process(parent)) << "the child started while unpacking outlived its killed parent";
    launch.join();
    ASSERT_TRUE(killed) << "no extraction folder appeared, or the parent could not be killed";
    EXPECT_EQ(1u, r.exit_code) << describe(r);
    std::wstring run = folder.temp + L"\\" + run_name;
    EXPECT_FALSE(path_exists(run + L"\\zz_last.txt")) << "unpacking had finished before the kill";
    EXPECT_TRUE(path_exists(run + L".mark"));

    expect_later_start_clears_all(folder, L"", 3);
}

TEST(abandoned, parent_killed_while_its_child_runs_leaves_the_folder_alone_until_the_child_has_ended) {
    run_folder folder;
    std::wstring go = folder.report_path + L".go", final_report = folder.report_path + L".final";
    process_options o = waiting_start(folder, go, final_report);
    process_result r;
    std::thread launch([&r, o] { r = run_process(o); });
    std::string first = wait_for_report(folder.report_path, wait_limit_ms);
    DWORD parent = wcstoul(report_value(first, "OMBRIX_ONEFILE_PARENT").c_str(), nullptr, 10);
    DWORD child = wcstoul(report_value(first, "pid").c_str(), nullptr, 10);
    bool killed = !first.empty() && kill_process(parent, 1);
    if (!killed) write_file(go, "go");
    ASSERT_TRUE(killed) << "the child never reported, or its parent could not be killed";
    std::wstring run = parent_folder(report_value(first, "module"));

    // Starts while the orphaned child runs: each sweeps, none touches it.
    for (int i = 0; i < 2; ++i) {
        process_result sweeping = run_process(app_options(folder, folder.report_path + L".sweeping", 4, sweep_pause_ms));
        EXPECT_EQ(4u, sweeping.exit_code) << describe(sweeping);
    }
    EXPECT_TRUE(is_directory(run)) << "the folder of a running child was removed";
    EXPECT_TRUE(path_exists(run + L".mark"));
    std::vector<std::wstring> folders = list_entries(folder.temp, true);
    EXPECT_EQ(1u, folders.size()) << "the sweeping starts left folders of their own";

    ASSERT_TRUE(write_file(go, "go"));
    EXPECT_TRUE(wait_for_process_end(child, wait_limit_ms));
    // The child kept the parent's output pipes: the launch is over only now.
    launch.join();
    EXPECT_EQ(1u, r.exit_code) << describe(r);
    std::string last = read_file(final_report);
    EXPECT_FALSE(report_files(first).empty());
    EXPECT_EQ(report_files(first), report_files(last)) << "the folder changed while its child ran";

    expect_later_start_clears_all(folder, L".after", 5);
    for (const wchar_t* extra : {L".go", L".final", L".sweeping", L".after"})
        DeleteFileW((folder.report_path + extra).c_str());
}

TEST(abandoned, a_process_started_from_the_same_executable_keeps_the_folder_past_its_parent) {
    run_folder folder;
    std::wstring spawn_report = folder.report_path + L".spawned";
    // The child starts the executable again, lets it join, and returns
    // before it.
    process_options o = app_options(folder, folder.report_path, 6, 3000);
    o.environment[L"TESTAPP_SPAWN_MS"] = L"4000";
    o.environment[L"TESTAPP_SPAWN_REPORT"] = spawn_report;
    process_result r = run_process(o);
    EXPECT_EQ(6u, r.exit_code) << describe(r);
    std::string child = read_file(folder.report_path);
    std::string spawned = wait_for_report(spawn_report, wait_limit_ms);
    ASSERT_FALSE(spawned.empty()) << "the spawned process never reported";
    EXPECT_EQ(report_value(child, "OMBRIX_ONEFILE_PARENT"), report_value(spawned, "OMBRIX_ONEFILE_PARENT"))
        << "the spawned process did not join the run";
    EXPECT_EQ(report_value(child, "module"), report_value(spawned, "module"));
    std::wstring run = parent_folder(report_value(child, "module"));
    EXPECT_TRUE(is_directory(run)) << "the parent removed the folder of a process still running from it";

    DWORD spawned_id = wcstoul(report_value(spawned, "pid").c_str(), nullptr, 10);
    EXPECT_TRUE(wait_for_process_end(spawned_id, wait_limit_ms));
    std::string spawned_last = read_file(spawn_report + L".final");
    EXPECT_FALSE(report_files(child).empty());
    EXPECT_EQ(report_files(child), report_files(spawned_last)) << "the folder changed under the spawned process";

    expect_later_start_clears_all(folder, L".next", 7);
    for (const wchar_t* extra : {L".spawned", L".spawned.final", L".next"})
        DeleteFileW((folder.report_path + extra).c_str());
}

TEST(abandoned, a_child_that_cannot_hold_the_mark_still_runs_from_the_folder_its_parent_made) {
    // Something else (a scanner, say) opens the run's mark for deleting,
    // sharing everything, while the parent unpacks: the child's opening,
    // which shares no delete, fails. The child its parent started must still
    // run as a child; unpacking again would, where that happened to every
    // child, start processes without end.
    run_folder folder;
    process_options o = folder.options(beside_tests(L"slow_unpack"));
    o.environment[L"TESTAPP_EXIT"] = L"9";
    std::atomic<DWORD> parent{0};
    o.started_id = &parent;
    process_result r;
    std::thread launch([&r, o] { r = run_process(o); });
    HANDLE blocker = hold_mark_as_a_scanner(folder);
    launch.join();
    EXPECT_NE(INVALID_HANDLE_VALUE, blocker) << "the mark never appeared";
    if (blocker != INVALID_HANDLE_VALUE) CloseHandle(blocker);
    EXPECT_EQ(9u, r.exit_code) << describe(r);
    std::string report = read_file(folder.report_path);
    EXPECT_EQ(std::to_wstring(parent), report_value(report, "OMBRIX_ONEFILE_PARENT"))
        << "the child unpacked again as a parent of its own";
    expect_nothing_left(folder);
}

// Something that holds the mark for deleting while the child starts (a
// scanner looking at a new file) keeps the child out for a moment only: the
// child asks again and joins once it is free, so that when its parent is
// then killed, a later start's sweep leaves the folder to it. The child
// used to give up at once and run unprotected: the sweep emptied the
// folder under the running application.
TEST(abandoned, a_child_kept_out_of_the_mark_for_a_moment_joins_it_and_keeps_its_folder) {
    run_folder folder;
    std::wstring go = folder.report_path + L".go", final_report = folder.report_path + L".final";
    process_options o = waiting_start(folder, go, final_report);
    std::atomic<DWORD> parent{0};
    o.started_id = &parent;
    process_result r;
    std::thread launch([&r, o] { r = run_process(o); });
    HANDLE blocker = hold_mark_as_a_scanner(folder);
    // Held until the child has been running a while (and has met it), or
    // has reported without it.
    ULONGLONG child_seen = 0;
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < wait_limit_ms && !path_exists(folder.report_path);
         Sleep(10)) {
        if (child_seen == 0 && has_child_process(parent)) child_seen = GetTickCount64();
        if (child_seen != 0 && GetTickCount64() - child_seen > 400) break;
    }
    EXPECT_NE(INVALID_HANDLE_VALUE, blocker) << "the mark never appeared";
    if (blocker != INVALID_HANDLE_VALUE) CloseHandle(blocker);
    std::string first = wait_for_report(folder.report_path, wait_limit_ms);
    bool killed = !first.empty() && kill_process(parent, 1);
    if (!killed) write_file(go, "go");
    ASSERT_TRUE(killed) << "the child never reported, or its parent could not be killed";
    process_result sweeping = run_process(app_options(folder, folder.report_path + L".sweeping", 4, sweep_pause_ms));
    EXPECT_EQ(4u, sweeping.exit_code) << describe(sweeping);
    ASSERT_TRUE(write_file(go, "go"));
    launch.join();
    EXPECT_FALSE(report_files(first).empty());
    EXPECT_EQ(report_files(first), report_files(read_file(final_report))) << "the folder changed while its child ran";
    expect_later_start_clears_all(folder, L".after", 5);
    for (const wchar_t* extra : {L".go", L".final", L".sweeping", L".after"})
        DeleteFileW((folder.report_path + extra).c_str());
}

TEST(abandoned, only_folders_that_carry_this_launchers_mark_are_removed) {
    run_folder folder;
    std::wstring genuine = make_abandoned_run(folder);
    ASSERT_FALSE(genuine.empty()) << "no abandoned run could be made";
    std::string mark = read_file(folder.temp + L"\\" + genuine + L".mark");
    ASSERT_FALSE(mark.empty());
    // Every row but the first is made here: a folder with a file in it (or
    // a file in its place), and beside it the given mark (null: none).
    struct row {
        const char* what;
        std::wstring name;
        const char* mark;
        bool as_file;
        bool removed;
    } rows[] = {
        {"an abandoned run", genuine, nullptr, false, true},
        {"a folder of an older build, without a mark", L"onefile_4242_000001_olderBuild0", nullptr, false, false},
        {"a mark that is not the launcher's", L"onefile_4242_000002_AAAAAAAAAAA", "another program's lock\r\n", false,
         false},
        {"a name the launcher never makes (1-digit microseconds)", L"onefile_4242_1_AAAAAAAAAAA", mark.c_str(), false,
         false},
        {"a name the launcher never makes (12-unit random part)", L"onefile_4242_000003_AAAAAAAAAAAA", mark.c_str(),
         false, false},
        {"another program's name", L"otherapp_4242_000004_AAAAAAAAAAA", mark.c_str(), false, false},
        // It used to stay, and its mark was claimed again at every sweep.
        {"a file in the folder's place", L"onefile_4242_000005_AAAAAAAAAAA", mark.c_str(), true, true},
    };
    for (const row& c : rows) {
        if (c.name == genuine) continue;
        std::wstring path = folder.temp + L"\\" + c.name;
        if (c.as_file) ASSERT_TRUE(write_file(path, "a file")) << c.what;
        else ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr) && write_file(path + L"\\keep.txt", "keep"))
            << c.what;
        if (c.mark != nullptr) {
            ASSERT_TRUE(write_file(path + L".mark", c.mark)) << c.what;
        }
    }

    std::vector<std::wstring> to_go;
    for (const row& c : rows) {
        if (!c.removed) continue;
        to_go.push_back(folder.temp + L"\\" + c.name);
        to_go.push_back(folder.temp + L"\\" + c.name + L".mark");
    }
    process_result r = run_until_gone(app_options(folder, folder.report_path, 2, sweep_pause_ms), to_go);
    EXPECT_EQ(2u, r.exit_code) << describe(r);
    for (const row& c : rows) {
        std::wstring path = folder.temp + L"\\" + c.name;
        if (c.removed) {
            EXPECT_FALSE(path_exists(path)) << c.what;
            EXPECT_FALSE(path_exists(path + L".mark")) << c.what;
            continue;
        }
        EXPECT_TRUE(c.as_file ? read_file(path) == "a file" : read_file(path + L"\\keep.txt") == "keep") << c.what;
        // A mark beside something that is no folder goes; every other stays.
        if (c.mark != nullptr && !c.as_file) {
            EXPECT_EQ(c.mark, read_file(path + L".mark")) << c.what;
        }
    }
}

// A start removes at most eight runs; runs it can't remove (a file in them
// held open for good) must not use up that share. It used to count the
// runs it claimed, so eight such runs listed first kept every later one in
// place for ever.
TEST(abandoned, runs_that_cannot_be_removed_leave_a_start_its_share_of_the_rest) {
    run_folder folder;
    std::wstring genuine = make_abandoned_run(folder);
    ASSERT_FALSE(genuine.empty()) << "no abandoned run could be made";
    std::vector<std::wstring> held_runs, free_runs = {genuine};
    std::vector<HANDLE> held_files;
    for (int i = 0; i < 15; ++i) {
        std::wstring name = copy_abandoned_run(folder.temp, genuine, 100 + i);
        ASSERT_FALSE(name.empty()) << i;
        if (i % 2 == 1) {
            free_runs.push_back(name);
            continue;
        }
        held_runs.push_back(name);
        held_files.push_back(CreateFileW((folder.temp + L"\\" + name + L"\\readme.txt").c_str(), GENERIC_READ,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(INVALID_HANDLE_VALUE, held_files.back()) << i;
    }
    ASSERT_EQ(8u, free_runs.size());
    std::vector<std::wstring> to_go;
    for (const std::wstring& name : free_runs) {
        to_go.push_back(folder.temp + L"\\" + name);
        to_go.push_back(folder.temp + L"\\" + name + L".mark");
    }
    process_result r = run_until_gone(app_options(folder, folder.report_path, 2, sweep_pause_ms), to_go);
    EXPECT_EQ(2u, r.exit_code) << describe(r);
    for (const std::wstring& name : free_runs) {
        EXPECT_FALSE(path_exists(folder.temp + L"\\" + name)) << to_utf8(name) << " was left";
        EXPECT_FALSE(path_exists(folder.temp + L"\\" + name + L".mark")) << to_utf8(name);
    }
    for (const std::wstring& name : held_runs) EXPECT_TRUE(path_exists(folder.temp + L"\\" + name + L".mark"));
    for (HANDLE file : held_files) CloseHandle(file);
    expect_later_start_clears_all(folder, L".after", 3);
    DeleteFileW((folder.report_path + L".after").c_str());
}

TEST(abandoned, stale_variables_naming_a_live_parent_without_its_folder_give_the_parent_role) {
    // A live run of the same executable, whose parent id the stale
    // variables name.
    run_folder live_folder;
    std::wstring go = live_folder.report_path + L".go";
    process_options live = app_options(live_folder, live_folder.report_path, 0, 0);
    live.environment[L"TESTAPP_WAIT_FILE"] = go;
    process_result live_result;
    std::thread launch([&live_result, live] { live_result = run_process(live); });
    std::string live_report = wait_for_report(live_folder.report_path, wait_limit_ms);
    std::wstring parent = report_value(live_report, "OMBRIX_ONEFILE_PARENT");
    HANDLE parent_process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, wcstoul(parent.c_str(), nullptr, 10));
    FILETIME created = {}, exited, kernel, user;
    bool known = parent_process != nullptr && GetProcessTimes(parent_process, &created, &exited, &kernel, &user);
    if (parent_process != nullptr) CloseHandle(parent_process);

    const std::wstring stale_time = L"000001", stale_random = L"staleStale0";
    const std::wstring stale_name = L"onefile_" + parent + L"_" + stale_time + L"_" + stale_random;
    // An earlier process that had the same id: the live parent's creation
    // time, less one tick.
    char earlier_mark[run_mark_text_capacity];
    uint64_t created_count = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    size_t earlier_size =
        format_run_mark(earlier_mark, wcstoul(parent.c_str(), nullptr, 10), created_count - 1);
    struct row {
        const char* what;
        bool folder;        // a folder at the computed path
        bool earlier_mark;  // beside it, the mark of the earlier process
        const wchar_t* before_id = L"";  // written before the id in the variable
    } rows[] = {
        {"no folder at the computed path", false, false},
        {"a folder without a mark", true, false},
        {"a folder marked by an earlier process with that id", true, true},
        // Not digits alone: no id at all. It used to be read as the live
        // parent's, and the expansion of {PID}, which takes digits only,
        // ended the process without a word (0xC0000409).
        {"a blank before the id", false, false, L" "},
        {"a sign before the id", false, false, L"+"},
    };
    for (const row& c : rows) {
        if (live_report.empty() || !known) break;
        run_folder folder;
        std::wstring stale = folder.temp + L"\\" + stale_name;
        if (c.folder) {
            ASSERT_TRUE(CreateDirectoryW(stale.c_str(), nullptr) && write_file(stale + L"\\keep.txt", "k"));
        }
        if (c.earlier_mark) {
            ASSERT_TRUE(write_file(stale + L".mark", std::string(earlier_mark, earlier_size)));
        }
        process_options o = app_options(folder, folder.report_path, 8, 0);
        o.environment[L"OMBRIX_ONEFILE_PARENT"] = c.before_id + parent;
        o.environment[L"OMBRIX_ONEFILE_TIME_US"] = stale_time;
        o.environment[L"OMBRIX_ONEFILE_RANDOM"] = stale_random;
        process_result r = run_process(o);
        EXPECT_EQ(8u, r.exit_code) << c.what << "\n" << describe(r);
        std::string report = read_file(folder.report_path);
        EXPECT_NE(parent, report_value(report, "OMBRIX_ONEFILE_PARENT")) << c.what << ": it joined the live parent";
        EXPECT_NE(stale_name, folder_name(parent_folder(report_value(report, "module")))) << c.what;
        EXPECT_NE(std::string::npos, report.find("file=")) << c.what << ": a parent unpacks everything";
        if (c.folder && !c.earlier_mark) {
            EXPECT_EQ("k", read_file(stale + L"\\keep.txt")) << c.what << ": a folder without a mark was touched";
        }
    }
    write_file(go, "go");
    launch.join();
    DeleteFileW(go.c_str());
    ASSERT_FALSE(live_report.empty()) << "the live run never reported";
    ASSERT_TRUE(known) << "the live parent's creation time could not be read";
    EXPECT_EQ(0u, live_result.exit_code) << describe(live_result);
}
