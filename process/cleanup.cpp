#include "process/cleanup.h"

#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "folders/run_folder_removal.h"
#include "process/child_handle.h"

// How long the GUI launcher's parent gives the child after a console event
// before it terminates it.
static const DWORD event_grace_ms = 5000;

// How long the child gets when the console closes or the session ends
// under a parent that must be done soon: the system allows about 5 s for
// the whole clean-up, and the folder's deletion may take up to 2 s more
// (folders/run_folder_removal.cpp).
static const DWORD ending_grace_ms = 2000;

// How long a terminated child's termination, which the system completes
// after TerminateProcess has returned, may take before the run is claimed.
static const DWORD termination_wait_ms = 5000;

// The run that an event or the end of the session cleans up: written once
// by the main thread before the handler is registered and the window
// opened, read by them only.
static unit16 watched_directory[path_capacity];
static launcher_kind watched_kind;

static void end_child(DWORD grace_ms) {
    HANDLE child = child_process_handle;
    if (child == nullptr) return;
    // A child started while the folder is filled runs nothing of the
    // application until it is told to go: it only waits, and gets no grace.
    if (!child_started) grace_ms = 0;
    // The code of a process ended by a console interrupt: a child ended here
    // must not read as one that succeeded.
    if (WaitForSingleObject(child, grace_ms) == WAIT_OBJECT_0) return;
    TerminateProcess(child, STATUS_CONTROL_C_EXIT);
    // Until it has ended, the child still holds the run's mark, and the
    // claim that follows would leave the folder behind.
    WaitForSingleObject(child, termination_wait_ms);
}

static void end_run(const unit16* directory, DWORD grace_ms) {
    end_child(grace_ms);
    remove_run_folder(directory);
}

static bool clean_up_after_child(void* directory) {
    end_run(static_cast<const unit16*>(directory), event_grace_ms);
    return false;
}

void cleanup_extraction(const unit16* directory) {
    run_cleanup_exclusively(clean_up_after_child, const_cast<unit16*>(directory));
}

struct console_event {
    unsigned long code;
    bool left_to_child;  // the answer: the parent goes on
};

// Decided under the lock, so that a child being started counts as started.
static bool respond_to_console_event(void* context) {
    console_event* event = static_cast<console_event*>(context);
    bool interrupt = event->code == CTRL_C_EVENT || event->code == CTRL_BREAK_EVENT;
    if (watched_kind == launcher_console && interrupt && child_started) {
        event->left_to_child = true;
        return false;
    }
    end_run(watched_directory, watched_kind == launcher_console ? ending_grace_ms : event_grace_ms);
    return true;
}

int __stdcall console_control_handler(unsigned long code) {
    switch (code) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }
    console_event event = {code, false};
    run_cleanup_exclusively(respond_to_console_event, &event);
    return event.left_to_child ? TRUE : FALSE;
}

void watch_console_events(const unit16* directory, launcher_kind kind) {
    copy_bounded(watched_directory, directory, path_capacity);
    watched_kind = kind;
    if (!SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(console_control_handler), TRUE))
        fail_with_message(report_no_console_handler);
}

static bool end_run_at_once(void*) {
    end_run(watched_directory, ending_grace_ms);
    return true;
}

void end_run_at_session_end() {
    run_cleanup_exclusively(end_run_at_once, nullptr);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}
