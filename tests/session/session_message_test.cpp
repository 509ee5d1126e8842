// The end-of-session messages as the parent's hidden window gets them, sent
// by this test to a running launcher of each kind, one row per message
// (session_end_test.py runs this on its virtual display; a window needs
// one under Wine):
//   - WM_QUERYENDSESSION and WM_ENDSESSION with ENDSESSION_CLOSEAPP, as the
//     system's restart manager sends them when an installer closes the
//     program to replace it: the application, which gets the same request
//     on its own windows, ends when it has saved its work; the parent keeps
//     it running however long that takes, and once it has ended removes the
//     folder and ends with its exit code. The parent used to end it 2 s on.
//   - the same for the end of the session itself (no flag, or log-off):
//     the parent gives the application 2 s, ends it with 0xC000013A,
//     removes the folder and ends with that code.
// Wine difference: Wine has no restart manager; the test sends what it
// sends. The parent answers WM_ENDSESSION before it returns to the window's
// sender only where it goes on: for the end of the session it ends the
// process inside the message, which the send then returns from.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "launch_support.h"

namespace {

// Generous bounds for an emulator on a loaded machine; only a hang reaches
// them.
const DWORD report_wait_ms = 60000;
const DWORD window_wait_ms = 30000;
const UINT send_wait_ms = 30000;

const wchar_t session_window_class[] = L"ombrix-onefile session end";

struct window_search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK find_session_window(HWND window, LPARAM context) {
    window_search* search = reinterpret_cast<window_search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (process != search->process || wcscmp(name, session_window_class) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// The parent opens its window on a thread of its own beside the child's
// start: it is looked for until it is there.
HWND session_window_of(DWORD process) {
    window_search search = {process, nullptr};
    for (ULONGLONG start = GetTickCount64(); search.found == nullptr && GetTickCount64() - start < window_wait_ms;
         Sleep(50))
        EnumWindows(find_session_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool still_running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

}  // namespace

TEST(session_messages, a_close_for_an_update_leaves_the_application_to_end_itself) {
    const LPARAM session_end = 0;
    struct row {
        const wchar_t* launcher;
        LPARAM how;
        bool application_goes_on;
        DWORD expected_code;  // the launcher's
    } const rows[] = {
        {L"e2e_app", ENDSESSION_CLOSEAPP, true, 7},
        {L"console_app", ENDSESSION_CLOSEAPP, true, 7},
        {L"e2e_app", session_end, false, STATUS_CONTROL_C_EXIT},
        {L"console_app", ENDSESSION_LOGOFF, false, STATUS_CONTROL_C_EXIT},
    };
    for (const row& c : rows) {
        const std::string what = to_utf8(c.launcher) + (c.application_goes_on ? ", close for an update" : ", session end");
        run_folder folder;
        const std::wstring release = folder.temp + L".release";
        process_options o = folder.options(beside_tests(c.launcher));
        o.environment[L"TESTAPP_WAIT_FILE"] = release;
        o.environment[L"TESTAPP_EXIT"] = L"7";
        std::atomic<DWORD> parent_id{0};
        o.started_id = &parent_id;
        process_result r;
        std::thread run([&r, o] { r = run_process(o); });
        std::string report = wait_for_report(folder.report_path, report_wait_ms);
        HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parent_id.load());
        HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                   wcstoul(report_value(report, "pid").c_str(), nullptr, 10));
        HWND window = session_window_of(parent_id.load());
        EXPECT_FALSE(report.empty()) << what << ": the application never started";
        EXPECT_NE(nullptr, window) << what << ": no end-of-session window in the parent";
        if (window != nullptr && child != nullptr && parent != nullptr) {
            DWORD_PTR answer = 0;
            EXPECT_NE(0, SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, c.how, SMTO_NORMAL, send_wait_ms, &answer))
                << what;
            EXPECT_EQ(TRUE, answer) << what << ": the parent held the session up";
            SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, c.how, SMTO_NORMAL, send_wait_ms, &answer);
            if (c.application_goes_on) {
                // The message has been handled: the parent and the
                // application run on, until the application ends itself.
                EXPECT_TRUE(still_running(parent)) << what << ": the parent ended";
                EXPECT_TRUE(still_running(child)) << what << ": the application was ended";
            }
        }
        write_file(release, "");
        run.join();
        DeleteFileW(release.c_str());
        EXPECT_EQ(c.expected_code, r.exit_code) << what << "\n" << describe(r);
        if (child != nullptr) {
            DWORD child_code = 0;
            EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(child, report_wait_ms)) << what;
            GetExitCodeProcess(child, &child_code);
            EXPECT_EQ(c.application_goes_on ? 7u : STATUS_CONTROL_C_EXIT, child_code) << what;
            CloseHandle(child);
        }
        if (parent != nullptr) CloseHandle(parent);
        EXPECT_TRUE(list_folder(folder.temp).empty()) << what << ": the run folder outlived the run";
    }
}
