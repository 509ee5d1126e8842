/*
 * Tells the splash window to close by setting a named event whose name the environment carries. It
 * either sets the event at once, or starts a thread that sets it once a visible, unowned window
 * belongs to one of the program's job processes, or once the program has ended. The thread takes
 * ownership of the event handle and closes it after setting it. Without the variable, both entry
 * points do nothing.
 */
#include "runner/first_window.h"

#include <windows.h>

#include "base/handoff_env.h"
#include "runner/program_job.h"

// How often the program's windows are looked for: as often as the picture
// repaints.
static const DWORD window_poll_ms = 50;
// Processes of the job whose windows count.
enum { watched_process_capacity = 64 };

struct window_search {
    unsigned long ids[watched_process_capacity];
    unsigned long count;
    bool found;
};

static BOOL CALLBACK find_program_window(HWND window, LPARAM context) {
    window_search* search = reinterpret_cast<window_search*>(context);
    // Hidden and owned windows are skipped. Returning FALSE stops EnumWindows at the first match.
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    for (unsigned long i = 0; i < search->count; ++i) {
        if (search->ids[i] != id) continue;
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

static bool program_window_shows() {
    window_search search = {};
    // Only the ids program_process_ids returns are compared, up to 64.
    search.count = program_process_ids(search.ids, watched_process_capacity);
    EnumWindows(find_program_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

static HANDLE open_splash_event() {
    unit16* name = get_environment_value(OMBRIX_ONEFILE_SPLASH);
    return name != nullptr ? OpenEventW(EVENT_MODIFY_STATE, FALSE, name) : nullptr;
}

static DWORD WINAPI watch_for_first_window(void* event) {
    // Each turn looks for a window first and then waits up to 50 ms for the program to end. Either
    // outcome ends the loop.
    while (!program_window_shows() && !program_ended_within(window_poll_ms)) {
    }
    SetEvent(static_cast<HANDLE>(event));
    CloseHandle(static_cast<HANDLE>(event));
    return 0;
}

void close_splash_at_first_window() {
    HANDLE event = open_splash_event();
    if (event == nullptr) return;
    // When the thread can't start, the handle is closed and the event is never set.
    if (CreateThread(nullptr, 0, watch_for_first_window, event, 0, nullptr) == nullptr) CloseHandle(event);
}

void close_splash_now() {
    HANDLE event = open_splash_event();
    if (event == nullptr) return;
    SetEvent(event);
    CloseHandle(event);
}
