#include "base/extraction_guard.h"

#include <windows.h>

// How long the main thread leaves the ending of the process to the
// platform's default handling of a console event.
static const DWORD default_handling_wait_ms = 1000;

static SRWLOCK extraction_lock = SRWLOCK_INIT;
static bool extraction_closed;

void enter_extraction_work() {
    AcquireSRWLockShared(&extraction_lock);
    if (!extraction_closed) return;
    ReleaseSRWLockShared(&extraction_lock);
    Sleep(default_handling_wait_ms);
    // The code the default handling ends the process with.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

void leave_extraction_work() {
    ReleaseSRWLockShared(&extraction_lock);
}

void run_cleanup_exclusively(bool (*body)(void* context), void* context) {
    AcquireSRWLockExclusive(&extraction_lock);
    if (body(context)) extraction_closed = true;
    ReleaseSRWLockExclusive(&extraction_lock);
}

bool try_cleanup_exclusively(bool (*body)(void* context), void* context) {
    if (!TryAcquireSRWLockExclusive(&extraction_lock)) return false;
    if (body(context)) extraction_closed = true;
    ReleaseSRWLockExclusive(&extraction_lock);
    return true;
}
