#include <windows.h>

#include "base/extraction_guard.h"
#include "base/launcher_state.h"
#include "process/child_process.h"
#include "process/remove_tree.h"
#include "process/run_mark.h"

// How long a console event gives the child to end before it is terminated.
static const DWORD child_grace_ms = 5000;
// A directory that resists deletion (a file still held open) is tried again
// this many times, this far apart, then left behind.
static const int delete_retries = 20;
static const DWORD delete_pause_ms = 100;

static bool extraction_directory_exists() {
    DWORD attributes = GetFileAttributesW(extraction_directory);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

static void end_child() {
    HANDLE child = child_process_handle;
    if (child == nullptr) return;
    // The code of a process ended by a console interrupt: a child ended here
    // must not read as one that succeeded.
    if (WaitForSingleObject(child, child_grace_ms) != WAIT_OBJECT_0) TerminateProcess(child, STATUS_CONTROL_C_EXIT);
}

static void cleanup_body() {
    end_child();
    if (!extraction_started) return;
    // A process the application started from this executable still runs
    // from the folder: a later start removes it.
    if (!claim_own_run(extraction_directory)) return;
    remove_directory_tree(extraction_directory);
    for (int attempt = 0; attempt < delete_retries && extraction_directory_exists(); ++attempt) {
        Sleep(delete_pause_ms);
        remove_directory_tree(extraction_directory);
    }
    release_own_run(extraction_directory);
}

void cleanup_extraction() {
    run_cleanup_exclusively(cleanup_body, false);
}

int __stdcall console_control_handler(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            run_cleanup_exclusively(cleanup_body, true);
            break;
        default:
            break;
    }
    return FALSE;
}
