// The splash test's application: a DLL exporting run_code, and built with
// SPLASH_PROBE_PROGRAM the same as an ordinary program. By default it
// opens a window of one plain colour (probe_colour) at the top left of the
// screen, writes "up" to SPLASH_PROBE_REPORT once the window shows, waits
// for input (which is what the launcher's parent waits for) and closes
// after SPLASH_PROBE_MS. With SPLASH_PROBE_HANDOFF set it opens no window:
// it closes the splash through the hand-off event, as docs/application.md
// shows, writes "handed-off" and sleeps for SPLASH_PROBE_MS.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

const COLORREF probe_colour = RGB(0, 200, 0);
const int probe_size = 160;

void report(const char* text) {
    const wchar_t* path = _wgetenv(L"SPLASH_PROBE_REPORT");
    FILE* file = path != nullptr ? _wfopen(path, L"w") : nullptr;
    if (file == nullptr) return;
    fputs(text, file);
    fclose(file);
}

DWORD probe_ms() {
    const wchar_t* text = _wgetenv(L"SPLASH_PROBE_MS");
    return text != nullptr ? static_cast<DWORD>(_wtoi(text)) : 5000;
}

void close_splash() {
    const wchar_t* name = _wgetenv(L"OMBRIX_ONEFILE_SPLASH");
    HANDLE splash = name ? OpenEventW(EVENT_MODIFY_STATE, FALSE, name) : NULL;
    if (splash) SetEvent(splash);
    if (splash) CloseHandle(splash);
}

LRESULT CALLBACK probe_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER) PostQuitMessage(0);
    return DefWindowProcW(window, message, wparam, lparam);
}

int run_window() {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = probe_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = CreateSolidBrush(probe_colour);
    window_class.lpszClassName = L"splash probe";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, window_class.lpszClassName, L"probe", WS_POPUP | WS_VISIBLE, 0, 0,
                                  probe_size, probe_size, nullptr, nullptr, window_class.hInstance, nullptr);
    if (window == nullptr) return 3;
    UpdateWindow(window);
    report("up");
    SetTimer(window, 1, probe_ms(), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
    return 0;
}

}  // namespace

extern "C" __declspec(dllexport) int run_code(int, wchar_t**, const wchar_t*) {
    if (_wgetenv(L"SPLASH_PROBE_HANDOFF") == nullptr) return run_window();
    close_splash();
    report("handed-off");
    Sleep(probe_ms());
    return 0;
}

#ifdef SPLASH_PROBE_PROGRAM
int wmain(int argc, wchar_t** argv) { return run_code(argc, argv, nullptr); }
#endif
