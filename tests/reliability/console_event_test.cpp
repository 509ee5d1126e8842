// The parent's console control handler and its end of the session, driven
// in this process for both launcher kinds: Wine does not deliver
// GenerateConsoleCtrlEvent to another process (see docs/reliability.md), so
// the handler runs on a thread of its own against a real extraction folder
// and a real child process, as it would when the system calls it. On
// Windows the event reaches every process on the console, the child too;
// here only the parent's handler is called, so each row states what the
// parent decides, the child standing in for one that ignores the event.
// The end of the session as the system delivers it, through the hidden
// window, is tested under Wine end to end (tests/session).
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "base/extraction_guard.h"
#include "folders/run_folder_made.h"
#include "folders/run_mark.h"
#include "launch_support.h"
#include "process/child_handle.h"
#include "process/cleanup.h"

namespace {

const char* kind_name(launcher_kind kind) { return kind == launcher_console ? "console" : "gui"; }

// A parent's state halfway through its life: an extraction folder it made
// as the parent makes it, with files in it, and (when child_ms is set) a
// child holding one of them open.
struct parent_state {
    std::wstring temp = make_temp_folder(L"ombrix_rel_console");
    std::wstring folder = temp + L"\\onefile_1_000000_consoletest";
    PROCESS_INFORMATION child = {};

    // held: the file the child holds open, in the folder by default. With
    // as_member the child holds it as a member of the run holds its mark.
    parent_state(launcher_kind kind, DWORD child_ms, DWORD child_code, const std::wstring& held = L"",
                 bool as_member = false) {
        make_run_folder(folder.c_str());
        CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
        write_file(folder + L"\\app.dll", "not really");
        write_file(folder + L"\\data\\held.txt", "held by the child");
        watch_console_events(folder.c_str(), kind);
        child_process_handle = nullptr;
        child_started = false;
        if (child_ms == 0) return;
        const std::wstring held_file = held.empty() ? folder + L"\\data\\held.txt" : held;
        std::vector<std::wstring> arguments = {beside_tests(L"sleeper"), std::to_wstring(child_ms),
                                               std::to_wstring(child_code), held_file};
        if (as_member) arguments.push_back(L"member");
        std::wstring command_line = quote_command_line(arguments);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
            return;
        CloseHandle(child.hThread);
        child_process_handle = child.hProcess;
        child_started = true;
        // The child has the file open before any event comes (bounded: a
        // child that never opens it shows up as a failed assertion later).
        for (int i = 0; i < 500 && GetFileAttributesW((held_file + L".open").c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(20);
    }
    ~parent_state() {
        if (child.hProcess != nullptr) {
            TerminateProcess(child.hProcess, 0xDEAD);
            CloseHandle(child.hProcess);
        }
        child_process_handle = nullptr;
        child_started = false;
        remove_tree(temp);
    }
    bool folder_exists() const { return GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES; }
    DWORD child_exit_code() const {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(child.hProcess, &code);
        return code;
    }
};

struct handler_call {
    unsigned long event;
    int returned = -1;
};

DWORD WINAPI call_handler(void* argument) {
    handler_call* call = static_cast<handler_call*>(argument);
    call->returned = console_control_handler(call->event);
    return 0;
}

}  // namespace

// Run in a process of its own (ctest does): once the handler has cleaned up,
// the extraction work is closed for good and entering it never returns.
TEST(console_event_while_unpacking, waits_for_the_file_being_written_then_cleans_up) {
    parent_state state(launcher_gui, 1500, 3);
    ASSERT_NE(nullptr, child_process_handle);
    enter_extraction_work();  // a file being written
    handler_call call = {CTRL_C_EVENT};
    HANDLE thread = CreateThread(nullptr, 0, call_handler, &call, 0, nullptr);
    // Whatever the handler got to do meanwhile, it must not have deleted.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 500));
    EXPECT_TRUE(state.folder_exists()) << "deleted under a file being written";
    leave_extraction_work();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(FALSE, call.returned) << "the default handling must end the process";
    EXPECT_EQ(3u, state.child_exit_code()) << "the child ended by itself within the grace";
    EXPECT_FALSE(state.folder_exists());
    EXPECT_TRUE(list_folder(state.temp).empty());
}

// What the parent decides, per launcher kind and event: whether it goes on
// (the handler returns true, the child and the folder stay), or ends the
// child after its grace and removes the folder (false: the platform's
// default handling ends the parent). A child that outlives the grace is
// ended with the console interrupt's code, never 0, which would pass for
// success.
TEST(console_event, each_kind_decides_per_event) {
    const DWORD forever = 600000;
    struct row {
        launcher_kind kind;
        unsigned long event;
        DWORD child_ms;  // 0: no child yet, the parent still unpacks
        DWORD child_code;
        bool goes_on;
        DWORD expected_code;   // the child's, when the parent does not go on
        DWORD grace_ms;        // when the child outlives it: how long the parent waits first
    } const rows[] = {
        // The GUI launcher ends the run on every ending event, 5 s of grace.
        {launcher_gui, CTRL_BREAK_EVENT, 300, 11, false, 11, 0},
        {launcher_gui, CTRL_CLOSE_EVENT, 300, 12, false, 12, 0},
        {launcher_gui, CTRL_LOGOFF_EVENT, 300, 13, false, 13, 0},
        {launcher_gui, CTRL_SHUTDOWN_EVENT, 300, 14, false, 14, 0},
        {launcher_gui, CTRL_C_EVENT, forever, 1, false, STATUS_CONTROL_C_EXIT, 5000},
        {launcher_gui, CTRL_C_EVENT, 0, 0, false, 0, 0},
        // The console launcher leaves interrupt and break to its running
        // child: on Windows the child gets them too and decides (its default
        // handling ends it, and the parent then ends with its code).
        {launcher_console, CTRL_C_EVENT, forever, 1, true, 0, 0},
        {launcher_console, CTRL_BREAK_EVENT, forever, 1, true, 0, 0},
        // Before the child exists an interrupt cancels the unpacking.
        {launcher_console, CTRL_C_EVENT, 0, 0, false, 0, 0},
        {launcher_console, CTRL_BREAK_EVENT, 0, 0, false, 0, 0},
        // Closing, log-off, shutdown: the child (which on Windows gets the
        // same event) has 2 s, inside the 5 s the system allows.
        {launcher_console, CTRL_CLOSE_EVENT, 300, 21, false, 21, 0},
        {launcher_console, CTRL_CLOSE_EVENT, forever, 1, false, STATUS_CONTROL_C_EXIT, 2000},
        {launcher_console, CTRL_LOGOFF_EVENT, forever, 1, false, STATUS_CONTROL_C_EXIT, 2000},
        {launcher_console, CTRL_SHUTDOWN_EVENT, 300, 24, false, 24, 0},
    };
    for (const row& c : rows) {
        std::string what = std::string(kind_name(c.kind)) + ", event " + std::to_string(c.event) +
                           (c.child_ms == 0 ? ", no child yet" : "");
        parent_state state(c.kind, c.child_ms, c.child_code);
        handler_call call = {c.event};
        ULONGLONG start = GetTickCount64();
        call_handler(&call);
        ULONGLONG took = GetTickCount64() - start;
        EXPECT_EQ(c.goes_on ? TRUE : FALSE, call.returned) << what;
        EXPECT_EQ(!c.goes_on, !state.folder_exists()) << what;
        if (c.child_ms == 0) continue;
        if (c.goes_on) {
            EXPECT_EQ(STILL_ACTIVE, state.child_exit_code()) << what;
            continue;
        }
        EXPECT_EQ(c.expected_code, state.child_exit_code()) << what;
        EXPECT_TRUE(list_folder(state.temp).empty()) << what;
        // The grace, not a wait of the other kind's length: generous bounds
        // for a loaded machine, far apart from each other.
        if (c.grace_ms != 0) {
            EXPECT_GE(took, c.grace_ms - 100) << what;
            EXPECT_LT(took, c.grace_ms + 2500) << what;
        }
    }
}

TEST(console_event, other_events_change_nothing) {
    for (launcher_kind kind : {launcher_gui, launcher_console}) {
        parent_state state(kind, 600000, 1);
        for (unsigned long event : {3ul, 4ul, 7ul, 0xFFFFul}) {
            handler_call call = {event};
            call_handler(&call);
            EXPECT_EQ(FALSE, call.returned) << kind_name(kind) << ", event " << event;
            EXPECT_TRUE(state.folder_exists()) << kind_name(kind) << ", event " << event;
            EXPECT_EQ(STILL_ACTIVE, state.child_exit_code()) << kind_name(kind) << ", event " << event;
        }
    }
}

// The handler leaves the ending of the process to the platform's default
// handling, which some processes don't get for log-off and shutdown. The
// main thread, finding the work closed, must not wait forever: it ends the
// process itself with the console interrupt's code. Each case runs in a
// process of its own (a death test), as the main thread's step ends it; a
// hang shows as the ctest timeout.
TEST(console_event, main_thread_ends_the_process_once_the_handler_has_cleaned_up) {
    struct row {
        launcher_kind kind;
        unsigned long event;
    } const rows[] = {
        {launcher_gui, CTRL_C_EVENT},
        {launcher_gui, CTRL_LOGOFF_EVENT},
        {launcher_gui, CTRL_SHUTDOWN_EVENT},
        {launcher_console, CTRL_CLOSE_EVENT},
        {launcher_console, CTRL_SHUTDOWN_EVENT},
    };
    for (const row& c : rows) {
        EXPECT_EXIT(
            {
                watch_console_events(L"C:\\ombrix-no-such-run", c.kind);
                handler_call call = {c.event};
                call_handler(&call);
                enter_extraction_work();
            },
            ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "")
            << kind_name(c.kind) << ", event " << c.event;
    }
}

// A console event, or the end of the session, that comes while the parent
// starts, before it has made its run folder: whatever stands at the
// folder's path is another's (a template without a unique part names the
// same folder for every start), and stays whole; the mark goes when this
// process had made it. Each row in a process of its own (a death test, as
// the clean-up ends the process), over a folder of a fixed name that the
// test looks at afterwards. They used to delete it.
TEST(console_event_before_the_folder, deletes_only_what_this_process_made) {
    struct row {
        const char* what;
        bool marked;       // the mark was made (the folder was to come next)
        bool session_end;  // the end of the session rather than a console event
    } const rows[] = {
        {"a console event before the mark", false, false},
        {"a console event after the mark, before the folder", true, false},
        {"the end of the session after the mark, before the folder", true, true},
    };
    wchar_t temp_root[MAX_PATH];
    GetTempPathW(MAX_PATH, temp_root);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const row& c = rows[i];
        const std::wstring temp = std::wstring(temp_root) + L"ombrix_rel_early_" + std::to_wstring(i);
        const std::wstring folder = temp + L"\\onefile_fixed";
        // Another start's folder at the same path (made again in the death
        // test's process, which runs the test up to its statement).
        remove_tree(temp);
        CreateDirectoryW(temp.c_str(), nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
        write_file(folder + L"\\theirs.txt", "another start's");
        EXPECT_EXIT(
            {
                watch_console_events(folder.c_str(), launcher_gui);
                if (c.marked && !mark_run(folder.c_str())) _exit(3);
                if (c.session_end) end_run_at_session_end();
                handler_call call = {CTRL_C_EVENT};
                call_handler(&call);
                enter_extraction_work();
            },
            ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "")
            << c.what;
        EXPECT_EQ("another start's", read_file(folder + L"\\theirs.txt")) << c.what << ": the folder was deleted";
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L".mark").c_str()))
            << c.what << ": this process's mark stayed";
        remove_tree(temp);
    }
}

// A terminated child ends after TerminateProcess has returned; until it has,
// it holds the run's mark, and a claim made at once would leave the folder
// behind. Wine ends it before TerminateProcess returns, so the system's
// delay is stood in for: the handler gets a handle that may wait on the
// child but not end it (its TerminateProcess fails), and the test ends the
// child itself 300 ms after the grace. Run in a process of its own (ctest
// does): the run's mark is this process's from then on.
TEST(console_event_termination, the_run_is_claimed_once_the_terminated_child_has_ended) {
    parent_state state(launcher_gui, 0, 0);
    ASSERT_TRUE(mark_run(state.folder.c_str()));
    parent_state holder(launcher_gui, 600000, 1, state.folder + L".mark", true);
    ASSERT_NE(nullptr, holder.child.hProcess);
    HANDLE waiting_only = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), holder.child.hProcess, GetCurrentProcess(), &waiting_only,
                                SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0));
    watch_console_events(state.folder.c_str(), launcher_gui);
    child_process_handle = waiting_only;
    const ULONGLONG called = GetTickCount64();
    std::thread system_ends_it([&] {
        while (GetTickCount64() - called < 5300) Sleep(10);
        TerminateProcess(holder.child.hProcess, STATUS_CONTROL_C_EXIT);
    });
    handler_call call = {CTRL_C_EVENT};
    call_handler(&call);
    system_ends_it.join();
    child_process_handle = nullptr;
    CloseHandle(waiting_only);
    EXPECT_GE(GetTickCount64() - called, 5300u) << "the handler did not wait for the child to end";
    EXPECT_FALSE(state.folder_exists()) << "claimed while the ending child still held the mark: the folder was left";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((state.folder + L".mark").c_str()));
}
