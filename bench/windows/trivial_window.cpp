// The yardstick for the splash picture's first window: a GUI program linked
// by the launcher's recipe whose entry does nothing but open a window of
// the picture's size, borderless and on top as the picture's is, show it,
// and keep it up (its messages pumped) for a second, then end.
// splash_bench times CreateProcess until the window is visible, for this
// program and for the splash launcher alike.
#include <windows.h>

enum { window_width = 320, window_height = 200, shown_ms = 1000 };

// Looked for by splash_bench.
static const wchar_t window_class[] = L"ombrix-onefile bench window";

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW window_class_info = {};
    window_class_info.lpfnWndProc = DefWindowProcW;
    window_class_info.hInstance = instance;
    window_class_info.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    window_class_info.lpszClassName = window_class;
    if (RegisterClassW(&window_class_info) == 0) return 1;
    int x = (GetSystemMetrics(SM_CXSCREEN) - window_width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - window_height) / 2;
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, window_class, L"bench",
                                  WS_POPUP, x, y, window_width, window_height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    ULONGLONG end = GetTickCount64() + shown_ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return 0;
}
