// The splash picture's thread beside the extraction lock, in this process:
// the splash build of its sources, as the splash stub compiles them
// (OMBRIX_SPLASH), a picture of its own (splash_lock_picture.rc), and no
// payload to wait for (payload_content_bytes is 0: the unpacking is over),
// so that on every turn the thread asks for the child's handle under the
// lock. A failure report written while the lock is held (the child's start
// failing under it) closes the picture and waits for its thread, a second
// at most: the thread must not wait behind the lock meanwhile. It used to,
// and the picture stayed up the whole second, and past the report.
// Run on a virtual display (tests/on_display.py): Wine makes no window
// without one.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/extraction_guard.h"
#include "base/image_constants.h"
#include "process/splash_window.h"

// The image constants this program's parts read, where a launcher image
// has the packer's: no payload at all.
extern "C" const unsigned long long payload_length = 0;
extern "C" const unsigned long long payload_entry_count = 0;
extern "C" const unsigned long long payload_content_bytes = 0;
extern "C" const unsigned char payload_bytes[16] = {};

namespace {

// Generous for an emulator on a loaded machine; only a hang reaches them.
const DWORD window_wait_ms = 30000;
const UINT answer_wait_ms = 5000;

HWND splash_window_of_this_process() {
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, L"ombrix-onefile splash", nullptr));) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

}  // namespace

TEST(splash_lock, the_picture_closes_at_once_while_a_report_holds_the_extraction_lock) {
    // What a report written under the lock holds while it closes the picture.
    enter_extraction_work();
    show_splash();
    HWND window = nullptr;
    for (ULONGLONG start = GetTickCount64(); window == nullptr && GetTickCount64() - start < window_wait_ms;
         Sleep(20))
        window = splash_window_of_this_process();
    ASSERT_NE(nullptr, window) << "no picture: no display, or the resource was not found";
    // Each message wakes the thread, which answers it and then looks at the
    // application, asking for the lock: one that waits there answers no
    // more.
    for (int i = 0; i < 3; ++i) {
        DWORD_PTR answer = 0;
        EXPECT_NE(0, SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, answer_wait_ms, &answer))
            << "message " << i << ": the picture's thread waits behind the extraction lock";
    }
    close_splash();
    EXPECT_FALSE(IsWindow(window)) << "the picture is still up after close_splash, behind the lock";
    leave_extraction_work();
}
