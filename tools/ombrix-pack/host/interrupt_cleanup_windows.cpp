#include "ombrix-pack/host/interrupt_cleanup.h"

#include <windows.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/host/windows_text.h"

namespace {

// The exit status of a program ended by Ctrl+C.
const UINT control_c_exit = 0xC000013A;

// The handler runs on a thread of its own; it reads these under the lock
// that interrupt_hold takes. Temporary files are created deletable while
// open (host_files_windows.cpp), so a delete takes effect at the exit.
enum { file_slots = 2 };

CRITICAL_SECTION lock;
std::wstring files[file_slots];
bool armed[file_slots];

[[noreturn]] void clean_up_and_exit() {
    EnterCriticalSection(&lock);
    for (int slot = 0; slot < file_slots; ++slot)
        if (armed[slot]) DeleteFileW(files[slot].c_str());
    ExitProcess(control_c_exit);
}

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: clean_up_and_exit();
        default: return FALSE;
    }
}

}  // namespace

void interrupt_cleanup_install() {
    InitializeCriticalSection(&lock);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void interrupt_hold() { EnterCriticalSection(&lock); }

void interrupt_release() { LeaveCriticalSection(&lock); }

int interrupt_track_file(const std::string& path) {
    for (int slot = 0; slot < file_slots; ++slot) {
        if (armed[slot]) continue;
        files[slot] = long_path(path);
        armed[slot] = true;
        return slot;
    }
    report_error("cannot guard %s against interruption: too many temporary files", printable_path(path).c_str());
    return -1;
}

void interrupt_now() { clean_up_and_exit(); }

void interrupt_untrack_file(int slot) {
    if (slot < 0 || slot >= file_slots) return;
    EnterCriticalSection(&lock);
    armed[slot] = false;
    LeaveCriticalSection(&lock);
}
