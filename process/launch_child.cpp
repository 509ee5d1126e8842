#include <stdlib.h>
#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fail_fast.h"
#include "base/fatal.h"
#include "base/handoff_env.h"
#include "base/launcher_state.h"
#include "paths/exe_path.h"
#include "process/child_process.h"
#include "process/sweep_abandoned.h"

// One unit more than a path buffer, like the own-path cache it copies.
enum { executable_directory_capacity = 4097 };

static unit16 executable_directory[executable_directory_capacity];

void set_application_handoff_variables() {
    copy_bounded(executable_directory, resolve_executable_path(false), executable_directory_capacity);
    if (unit16* last = find_last_unit(executable_directory, '\\')) *last = 0;
    set_environment_value(OMBRIX_ONEFILE_DIRECTORY, executable_directory);
    set_environment_value(OMBRIX_ORIGINAL_ARGV0, __wargv[0]);
}

static HANDLE start_child() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    unit16* command_line = build_child_command_line();
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(resolve_executable_path(false), command_line, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process))
        fail_with_system_error("Error, couldn't launch child", GetLastError());
    CloseHandle(process.hThread);
    return process.hProcess;
}

int launch_child() {
    set_application_handoff_variables();
    // Under the lock: a console event that already cleaned up keeps the
    // child from starting over a deleted directory.
    enter_extraction_work();
    child_process_handle = start_child();
    leave_extraction_work();
    // Only now, so that it never delays the application's start.
    start_sweeping_abandoned(extraction_directory);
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
    cleanup_extraction();
    return static_cast<int>(exit_code);
}
