#include "process/launch_child.h"

#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "folders/sweep_abandoned.h"
#include "paths/exe_path.h"
#include "process/application_start.h"
#include "process/child_handle.h"
#include "process/cleanup.h"
#include "process/command_line.h"
#include "process/unpacked_signal.h"

static unit16 command_line[command_line_capacity];

static HANDLE start_child() {
    int count = 0;
    unit16** arguments = hand_off_to_application(&count);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    build_command_line(command_line, command_line_capacity, count, arguments);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(resolve_executable_path(false), command_line, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process))
        fail_with_system_error(report_launch_failed, GetLastError());
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Under the lock: a console event that already cleaned up keeps the child
// from starting over a deleted directory. Until the folder is signalled
// filled, the child only waits (process/unpacked_signal.h): an interrupt
// meanwhile still finds a parent that unpacks, and ends the run.
void start_child_early() {
    if (!create_unpacked_signal()) return;
    enter_extraction_work();
    child_process_handle = start_child();
    leave_extraction_work();
    unset_unpacked_signal();
}

int launch_child(const unit16* directory) {
    enter_extraction_work();
    if (child_process_handle == nullptr) child_process_handle = start_child();
    signal_unpacked();
    child_started = true;
    leave_extraction_work();
    // Only now, so that it never delays the application's start.
    start_sweeping_abandoned(directory);
    // The handle is closed by this thread only, under the lock; the console
    // handler may wait on it or end the child meanwhile, never close it.
    DWORD exit_code = 0;
    WaitForSingleObject(child_process_handle, INFINITE);
    stop_sweeping_abandoned();
    enter_extraction_work();
    if (!GetExitCodeProcess(child_process_handle, &exit_code)) exit_code = 1;
    CloseHandle(child_process_handle);
    child_process_handle = nullptr;
    leave_extraction_work();
    cleanup_extraction(directory);
    return static_cast<int>(exit_code);
}
