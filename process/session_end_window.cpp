#include "process/session_end_window.h"

#include <windows.h>

#include "process/cleanup.h"

// The system ends the processes of a session from the highest shutdown
// level down, applications at 0x280 by default; 0x100 is the last of the
// range applications may take.
static const DWORD parent_shutdown_level = 0x100;

static const wchar_t session_window_class[] = L"ombrix-onefile session end";

// True for the end of the session itself (log-off, shutdown, restart), not
// for a close asked by the restart manager for an update (an installer
// replacing the program): that one reaches the application's own windows
// too, and the application ends itself, saving what it must, while the
// parent goes on waiting for it and cleans up after it as on a normal end.
static bool session_ends(WPARAM ending, LPARAM how) {
    return ending != 0 && (how & ENDSESSION_CLOSEAPP) == 0;
}

static LRESULT CALLBACK session_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The launcher never holds a session up.
    if (message == WM_QUERYENDSESSION) return TRUE;
    if (message == WM_ENDSESSION && session_ends(wparam, lparam)) end_run_at_session_end();
    return DefWindowProcW(window, message, wparam, lparam);
}

static DWORD WINAPI session_window_thread(void*) {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = session_window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = session_window_class;
    if (RegisterClassW(&window_class) == 0) return 0;
    // Top-level, never shown: a message-only window gets no end-of-session
    // message.
    HWND window = CreateWindowExW(0, session_window_class, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                  window_class.hInstance, nullptr);
    if (window == nullptr) return 0;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

void watch_session_end() {
    SetProcessShutdownParameters(parent_shutdown_level, 0);
    HANDLE thread = CreateThread(nullptr, 0, session_window_thread, nullptr, 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}
