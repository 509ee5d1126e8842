/*
 * Creates, in the parent, an inheritable manual-reset event and an inheritable duplicate of its
 * own process handle, and writes both handle values into an environment variable as
 * "<event>,<process>". The child reads that variable, removes it and waits on both handles. The
 * parent keeps the two handles in file statics between create_unpacked_signal and signal_unpacked.
 */
#include "process/unpacked_signal.h"

#include <wchar.h>
#include <windows.h>

#include "base/handoff_env.h"

// Null until create_unpacked_signal succeeds, so signal_unpacked does nothing in a run started
// without the signal.
static HANDLE unpacked;
static HANDLE own_process;

// "<event>,<process>": the two handle values, in decimal.
enum { handles_text_capacity = 48 };

bool create_unpacked_signal() {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    // Manual reset and initially unset: once set it stays set, so a child that waits after the
    // signal still returns at once.
    unpacked = CreateEventW(&inherited, TRUE, FALSE, nullptr);
    if (unpacked == nullptr) return false;
    // Duplicating the pseudo-handle gives a real, inheritable handle. SYNCHRONIZE lets the child
    // wait for the parent to end, and the query right lets it read the exit code.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &own_process,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
        CloseHandle(unpacked);
        unpacked = nullptr;
        return false;
    }
    unit16 text[handles_text_capacity];
    // Example: event 420 and process 432 give "420,432".
    format_decimal(text, handles_text_capacity, reinterpret_cast<intptr_t>(unpacked), 0);
    append_bounded(text, U16(","), handles_text_capacity);
    unit16 second[24];
    format_decimal(second, 24, reinterpret_cast<intptr_t>(own_process), 0);
    append_bounded(text, second, handles_text_capacity);
    set_environment_value(OMBRIX_ONEFILE_UNPACKED, text);
    return true;
}

void unset_unpacked_signal() { unset_environment_value(OMBRIX_ONEFILE_UNPACKED); }

void signal_unpacked() {
    if (unpacked != nullptr) SetEvent(unpacked);
}

void wait_until_unpacked() {
    unit16* text = get_environment_value(OMBRIX_ONEFILE_UNPACKED);
    if (text == nullptr) return;
    unset_environment_value(OMBRIX_ONEFILE_UNPACKED);
    unit16* end = nullptr;
    HANDLE either[2];
    // wcstoll stops at the comma and leaves end on it. Text in any other form returns without
    // waiting.
    either[0] = reinterpret_cast<HANDLE>(static_cast<intptr_t>(wcstoll(text, &end, 10)));
    if (*end != L',') return;
    either[1] = reinterpret_cast<HANDLE>(static_cast<intptr_t>(wcstoll(end + 1, nullptr, 10)));
    // The signal first: a parent that signalled and then ended has filled
    // the folder. Handles that aren't this run's fail the wait: the child
    // then goes on as one started late.
    DWORD woken = WaitForMultipleObjects(2, either, FALSE, INFINITE);
    // Index 1 is the parent's process: it ended before signalling, so this process ends with the
    // parent's code, or 1 when that code can't be read.
    if (woken == WAIT_OBJECT_0 + 1) {
        DWORD exit_code = 1;
        if (!GetExitCodeProcess(either[1], &exit_code)) exit_code = 1;
        ExitProcess(exit_code);
    }
    if (woken != WAIT_OBJECT_0) return;
    CloseHandle(either[0]);
    CloseHandle(either[1]);
}
