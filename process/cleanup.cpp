#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "folders/run_folder.h"
#include "process/child_process.h"

// How long a console event gives the child to end before it is terminated,
// and how long its termination, which the system completes after
// TerminateProcess has returned, may take before the run is claimed.
static const DWORD child_grace_ms = 5000;
static const DWORD termination_wait_ms = 5000;

void* child_process_handle;

// The run folder that the console handler's clean-up removes: written once
// by the main thread before the handler is registered, read by the handler
// only.
static unit16 watched_directory[path_capacity];

static void end_child() {
    HANDLE child = child_process_handle;
    if (child == nullptr) return;
    // The code of a process ended by a console interrupt: a child ended here
    // must not read as one that succeeded.
    if (WaitForSingleObject(child, child_grace_ms) == WAIT_OBJECT_0) return;
    TerminateProcess(child, STATUS_CONTROL_C_EXIT);
    // Until it has ended, the child still holds the run's mark, and the
    // claim that follows would leave the folder behind.
    WaitForSingleObject(child, termination_wait_ms);
}

static void cleanup_body(const void* directory) {
    end_child();
    remove_run_folder(static_cast<const unit16*>(directory));
}

void cleanup_extraction(const unit16* directory) {
    run_cleanup_exclusively(cleanup_body, directory, false);
}

int __stdcall console_control_handler(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            run_cleanup_exclusively(cleanup_body, watched_directory, true);
            break;
        default:
            break;
    }
    return FALSE;
}

void watch_console_events(const unit16* directory) {
    copy_bounded(watched_directory, directory, path_capacity);
    if (!SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(console_control_handler), TRUE))
        fail_with_message(report_no_console_handler);
}
