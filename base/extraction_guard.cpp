#include "base/extraction_guard.h"

#include <windows.h>

static SRWLOCK extraction_lock = SRWLOCK_INIT;
static bool extraction_closed;

void enter_extraction_work() {
    AcquireSRWLockExclusive(&extraction_lock);
    if (!extraction_closed) return;
    ReleaseSRWLockExclusive(&extraction_lock);
    // The console event's default handling ends the process.
    for (;;) Sleep(INFINITE);
}

void leave_extraction_work() {
    ReleaseSRWLockExclusive(&extraction_lock);
}

void run_cleanup_exclusively(void (*body)(), bool closing) {
    AcquireSRWLockExclusive(&extraction_lock);
    body();
    if (closing) extraction_closed = true;
    ReleaseSRWLockExclusive(&extraction_lock);
}
