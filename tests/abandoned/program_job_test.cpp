// A program packed as it is runs in a job with every process it starts
// (runner/program_job.h): the launcher waits for all of them, and whatever
// ends the launcher's processes (killing the parent or the child, or a
// cached start) ends them too, so that none keeps running from a folder
// that is about to be deleted. The test program (testprogram.exe, the test
// application as an ordinary program) spawns a copy of itself that runs on.
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <atomic>
#include <thread>

#include "abandoned_support.h"

namespace {

// A start whose child runs long enough for its parent's sweep to get round.
const DWORD sweep_pause_ms = 1500;

// The process that started the process with the id, or 0.
DWORD parent_of(DWORD id) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == id) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

DWORD report_pid(const std::string& report) {
    size_t at = report.find("pid=");
    return at == std::string::npos ? 0 : static_cast<DWORD>(strtoul(report.c_str() + at + 4, nullptr, 10));
}

// A start of the program launcher whose program reports, spawns a copy of
// itself that reports and runs for ten minutes, then waits for a file that
// never comes: it runs until something ends it.
struct running_program {
    run_folder folder;
    std::wstring spawn_report;
    std::atomic<DWORD> launcher{0};
    process_result result;
    std::thread launch;
    DWORD program = 0, spawned = 0;

    explicit running_program(const wchar_t* launcher_name) : spawn_report(folder.report_path + L".spawned") {
        process_options o = folder.options(beside_tests(launcher_name));
        o.environment[L"TESTAPP_SPAWN_MS"] = L"600000";
        o.environment[L"TESTAPP_SPAWN_REPORT"] = spawn_report;
        o.environment[L"TESTAPP_WAIT_FILE"] = folder.report_path + L".never";
        o.started_id = &launcher;
        launch = std::thread([this, o] { result = run_process(o); });
        program = report_pid(wait_for_report(folder.report_path, wait_limit_ms));
        spawned = report_pid(wait_for_report(spawn_report, wait_limit_ms));
    }
    // Ends what is left of the program's processes (a failed test's), which
    // hold the launcher's output pipes, and waits for the launcher's run.
    const process_result& finish() {
        for (DWORD id : {program, spawned})
            if (id != 0) kill_process(id, 1);
        if (launch.joinable()) launch.join();
        return result;
    }
    ~running_program() {
        if (launcher != 0) kill_process(launcher, 1);
        finish();
        DeleteFileW(spawn_report.c_str());
        DeleteFileW((spawn_report + L".final").c_str());
    }
};

void expect_program_ended(const running_program& run, const char* what) {
    EXPECT_TRUE(wait_for_process_end(run.program, wait_limit_ms)) << what << ": the program still runs";
    EXPECT_TRUE(wait_for_process_end(run.spawned, wait_limit_ms)) << what << ": the process it started still runs";
    EXPECT_FALSE(path_exists(run.spawn_report + L".final")) << what << ": the process it started ran to its end";
}

}  // namespace

TEST(program_job, the_launcher_waits_for_every_process_the_program_started) {
    for (const wchar_t* launcher : {L"program_app", L"program_cache_app", L"program_console_app"}) {
        run_folder folder;
        const std::wstring spawn_report = folder.report_path + L".spawned";
        process_options o = folder.options(beside_tests(launcher));
        o.environment[L"TESTAPP_SPAWN_MS"] = L"1500";
        o.environment[L"TESTAPP_SPAWN_REPORT"] = spawn_report;
        o.environment[L"TESTAPP_EXIT"] = L"7";
        process_result r = run_process(o);
        EXPECT_EQ(7u, r.exit_code) << to_utf8(launcher) << "\n" << describe(r);
        EXPECT_TRUE(path_exists(spawn_report + L".final"))
            << to_utf8(launcher) << ": the launcher ended before the process the program started";
        if (std::wstring(launcher) != L"program_cache_app") {
            EXPECT_TRUE(list_folder(folder.temp, L"onefile_*").empty()) << to_utf8(launcher) << ": leftovers";
        }
        DeleteFileW(spawn_report.c_str());
        DeleteFileW((spawn_report + L".final").c_str());
    }
}

// The parent killed (a script ending the program it started): the child's
// runner sees it go and ends the job; the child ends, its folder is
// abandoned, and a later start's sweep removes it.
TEST(program_job, killing_the_parent_ends_the_program_and_what_it_started) {
    running_program run(L"program_app");
    ASSERT_NE(0u, run.program);
    ASSERT_NE(0u, run.spawned);
    const DWORD child = parent_of(run.program);
    ASSERT_TRUE(kill_process(run.launcher, 1));
    expect_program_ended(run, "parent killed");
    EXPECT_TRUE(wait_for_process_end(child, wait_limit_ms)) << "the child still runs";
    process_result next =
        run_process(app_options(run.folder, run.folder.report_path + L".after", 5, sweep_pause_ms));
    EXPECT_EQ(5u, next.exit_code) << describe(next);
    EXPECT_TRUE(list_folder(run.folder.temp, L"onefile_*").empty()) << "the abandoned folder stayed";
    DeleteFileW((run.folder.report_path + L".after").c_str());
}

// The child killed (as the parent's own clean-up ends it on a console event
// or at the end of the session): the job ends with it, and the parent
// removes the folder.
TEST(program_job, killing_the_child_ends_the_program_and_the_parent_cleans_up) {
    running_program run(L"program_app");
    ASSERT_NE(0u, run.program);
    const DWORD child = parent_of(run.program);
    ASSERT_NE(0u, child);
    ASSERT_TRUE(kill_process(child, 0xC000013A));
    expect_program_ended(run, "child killed");
    const process_result& r = run.finish();
    EXPECT_EQ(0xC000013Au, r.exit_code) << describe(r);
    EXPECT_TRUE(list_folder(run.folder.temp, L"onefile_*").empty()) << "the parent left its folder";
}

// A cached start is one process: killing it ends the job.
TEST(program_job, killing_a_cached_start_ends_the_program_and_what_it_started) {
    running_program run(L"program_cache_app");
    ASSERT_NE(0u, run.program);
    EXPECT_EQ(run.launcher.load(), parent_of(run.program)) << "the runner runs in the launcher's own process";
    ASSERT_TRUE(kill_process(run.launcher, 1));
    expect_program_ended(run, "cached start killed");
}
