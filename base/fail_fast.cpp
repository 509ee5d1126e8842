/*
 * Ends the process at once, through the fail-fast interrupt where the processor supports it,
 * otherwise through a non-continuable raise with termination and _exit behind it.
 */
#include "base/fail_fast.h"

#include <stdlib.h>

#if defined(_WIN32)
#include <windows.h>

// FAST_FAIL_FATAL_APP_EXIT
static const unsigned fail_fast_code = 7;
// What abort() ends a process with.
static const UINT abort_exit_code = 3;

void fail_fast_as(bool fast_fail_available) {
#if defined(__x86_64__)
    if (fast_fail_available) __asm__ volatile("int $0x29" : : "c"(fail_fast_code) : "memory");
#endif
    (void)fast_fail_available;
    RaiseException(STATUS_FATAL_APP_EXIT, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // Each later step runs only if the one before it comes back.
    TerminateProcess(GetCurrentProcess(), abort_exit_code);
    _exit(abort_exit_code);
}

void fail_fast() {
    fail_fast_as(IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE) != FALSE);
}
#else
void fail_fast() {
    abort();
}
#endif
