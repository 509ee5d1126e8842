#include "payload/run_ahead.h"

#include <windows.h>

#include "payload/run_ahead_steps.h"

static HANDLE thread;

// Locking a range makes its pages present in one call; they are unlocked
// at once. Refused beyond a process's small minimum working set.
static bool lock_present(unsigned char* from, size_t n) {
    if (!VirtualLock(from, n)) return false;
    VirtualUnlock(from, n);
    return true;
}

static DWORD WINAPI run_ahead_main(void*) {
    while (!run_ahead_stop_asked()) {
        if (!run_ahead_step()) Sleep(1);
    }
    return 0;
}

bool run_ahead_start(const void* input, size_t size) {
    run_ahead_begin(input, size, lock_present);
    thread = CreateThread(nullptr, 0, run_ahead_main, nullptr, 0, nullptr);
    return thread != nullptr;
}

void run_ahead_stop() {
    if (thread == nullptr) return;
    run_ahead_ask_stop();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}
