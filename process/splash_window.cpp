#include "process/splash_window.h"

#include <stdint.h>
#include <string.h>
#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "base/handoff_env.h"
#include "base/image_constants.h"
#include "payload/extract.h"
#include "process/child_handle.h"
#include "resources/splash_picture.h"

// The bar: rows at the picture's bottom edge, the done part in the bar's
// colour over a dark track; both opaque (premultiplied BGRA in a 32-bit
// little-endian word).
enum { bar_height = 6 };
static const uint32_t bar_colour = 0xff1e90ffu;
static const uint32_t track_colour = 0xff303030u;

// How often the thread looks at the progress and the application: at most
// 20 repaints of the bar a second, each a blit through the window system,
// which would otherwise take time from the unpacking on a busy machine.
static const DWORD tick_ms = 50;
static const DWORD close_wait_ms = 1000;

// How long the start waits for the picture's window before it unpacks
// anyway: long enough for a window on a machine busy with other work,
// short enough that a display that never answers costs little.
static const DWORD first_window_wait_ms = 500;

static const wchar_t splash_window_class[] = L"ombrix-onefile splash";
enum { event_name_capacity = 64 };

struct splash_picture {
    const uint32_t* pixels;  // top-down rows, premultiplied BGRA
    int width;
    int height;
};

// Set by show_splash on the thread that unpacks, before the thread starts.
static HANDLE splash_thread;
static HANDLE close_request;
static HANDLE handoff_event;
static HANDLE window_shown;
static splash_picture picture;

// The picture the packer put into this image, checked against its own
// header; false when there is none or it is damaged.
static bool find_picture(splash_picture* found) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(OMBRIX_SPLASH_RESOURCE_ID), MAKEINTRESOURCEW(10));
    if (resource == nullptr) return false;
    DWORD size = SizeofResource(nullptr, resource);
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const uint32_t* header = loaded != nullptr ? static_cast<const uint32_t*>(LockResource(loaded)) : nullptr;
    if (header == nullptr || size < OMBRIX_SPLASH_HEADER_BYTES || header[0] != OMBRIX_SPLASH_MAGIC) return false;
    uint32_t width = header[1], height = header[2];
    if (width == 0 || height == 0 || width > OMBRIX_SPLASH_MAX_WIDTH || height > OMBRIX_SPLASH_MAX_HEIGHT ||
        size < OMBRIX_SPLASH_HEADER_BYTES + uint64_t(width) * height * 4)
        return false;
    *found = {header + OMBRIX_SPLASH_HEADER_BYTES / 4, int(width), int(height)};
    return true;
}

// The picture in a DIB section selected into a memory DC: what
// UpdateLayeredWindowIndirect draws from.
struct canvas {
    HDC memory;
    HBITMAP bitmap;
    HGDIOBJ previous;
    uint32_t* pixels;
    int filled;  // columns of the bar drawn as done; -1: none drawn yet
};

static bool make_canvas(canvas* c) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top-down, as stored
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    c->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (c->bitmap == nullptr) return false;
    c->memory = CreateCompatibleDC(nullptr);
    if (c->memory == nullptr) {
        DeleteObject(c->bitmap);
        return false;
    }
    c->previous = SelectObject(c->memory, c->bitmap);
    c->pixels = static_cast<uint32_t*>(bits);
    memcpy(c->pixels, picture.pixels, size_t(picture.width) * picture.height * 4);
    c->filled = -1;
    return true;
}

static void free_canvas(canvas* c) {
    SelectObject(c->memory, c->previous);
    DeleteDC(c->memory);
    DeleteObject(c->bitmap);
}

// Columns of the bar that the bytes written so far fill.
static int done_columns() {
    unsigned long long total = payload_content_bytes, done = unpacked_bytes();
    if (total == 0 || done >= total) return picture.width;
    return static_cast<int>(picture.width * (done / double(total)));
}

// Draws the bar when its done part has grown, and only its rows; false
// when nothing changed.
static bool draw_bar(canvas* c, RECT* dirty) {
    int filled = done_columns();
    if (filled == c->filled) return false;
    int rows = picture.height < bar_height ? picture.height : bar_height;
    for (int y = picture.height - rows; y < picture.height; ++y) {
        uint32_t* row = c->pixels + size_t(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) row[x] = x < filled ? bar_colour : track_colour;
    }
    c->filled = filled;
    *dirty = {0, picture.height - rows, picture.width, picture.height};
    return true;
}

static bool present(HWND window, canvas* c, const POINT* position, const RECT* dirty) {
    SIZE size = {picture.width, picture.height};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO update = {};
    update.cbSize = sizeof update;
    update.pptDst = position;
    update.psize = &size;
    update.hdcSrc = c->memory;
    update.pptSrc = &origin;
    update.pblend = &blend;
    update.dwFlags = ULW_ALPHA;
    update.prcDirty = dirty;
    return UpdateLayeredWindowIndirect(window, &update) != FALSE;
}

static HWND create_splash_window(POINT* position) {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_APPSTARTING);
    window_class.lpszClassName = splash_window_class;
    if (RegisterClassW(&window_class) == 0) return nullptr;
    *position = {(GetSystemMetrics(SM_CXSCREEN) - picture.width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - picture.height) / 2};
    return CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, splash_window_class,
                           product_name, WS_POPUP, position->x, position->y, picture.width, picture.height, nullptr,
                           nullptr, window_class.hInstance, nullptr);
}

// Default mode: a handle of the child of our own, taken while the main
// thread can't close its own (the extraction lock), once it has been told
// to run the application (a child started while unpacking only waits).
// Asked only once the unpacking is over: the main thread holds the lock
// while it writes each file. Taken only when the lock is free at once:
// a failure report written under it (the child's start failing) closes the
// picture and waits for this thread, which must not wait for the lock.
// Returns false: taking a copy does not end the run.
static bool copy_child_handle(void* context) {
    HANDLE* child = static_cast<HANDLE*>(context);
    if (!child_started || child_process_handle == nullptr) return false;
    DuplicateHandle(GetCurrentProcess(), child_process_handle, GetCurrentProcess(), child, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return false;
}

struct window_search {
    HWND splash;
    bool found;
};

static BOOL CALLBACK find_application_window(HWND window, LPARAM context) {
    window_search* search = reinterpret_cast<window_search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (window == search->splash || process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    search->found = true;
    return FALSE;
}

// What the thread knows of the application.
struct application_watch {
    HANDLE child;        // default mode, once started
    ULONGLONG since;     // when the unpacking was found over; 0: not yet
};

// True when the application is up, or has had its time.
static bool application_is_up(HWND splash, application_watch* watch) {
    if (watch->since == 0) {
        if (unpacked_bytes() < payload_content_bytes) return false;
        if (!extraction_cached) {
            if (!try_cleanup_exclusively(copy_child_handle, &watch->child) || watch->child == nullptr) return false;
        }
        watch->since = GetTickCount64();
    }
    if (GetTickCount64() - watch->since >= splash_time_out_ms) return true;
    if (watch->child != nullptr) return WaitForInputIdle(watch->child, 0) == 0;
    window_search search = {splash, false};
    EnumWindows(find_application_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

static void pump_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Shows the picture, then keeps its bar up to date until it is asked to
// close, the application signals, the child ends or the application is up.
static void run_splash(HWND window, canvas* c, POINT position) {
    RECT dirty;
    draw_bar(c, &dirty);
    if (!present(window, c, &position, nullptr)) return;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetEvent(window_shown);
    application_watch watch = {nullptr, 0};
    for (;;) {
        HANDLE handles[3] = {close_request, handoff_event, watch.child};
        DWORD count = watch.child != nullptr ? 3 : 2;
        DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, tick_ms, QS_ALLINPUT);
        if (woken < WAIT_OBJECT_0 + count) break;
        pump_messages();
        if (draw_bar(c, &dirty)) present(window, c, nullptr, &dirty);
        if (application_is_up(window, &watch)) break;
    }
    if (watch.child != nullptr) CloseHandle(watch.child);
}

static DWORD WINAPI splash_thread_main(void*) {
    POINT position;
    HWND window = create_splash_window(&position);
    if (window == nullptr) return 0;
    canvas c;
    if (make_canvas(&c)) {
        run_splash(window, &c, position);
        free_canvas(&c);
    }
    DestroyWindow(window);
    pump_messages();
    return 0;
}

// The event's name: one per process, gone with it.
static void splash_event_name(unit16* name) {
    static const unit16 prefix[] = L"Local\\ombrix-onefile-splash-";
    size_t n = text16_length(prefix);
    memcpy(name, prefix, n * sizeof(unit16));
    format_decimal(name + n, event_name_capacity - n, static_cast<long>(GetCurrentProcessId()), 0);
}

// The picture's window comes before the threads that unpack are started,
// so that they don't compete with it for the processor; its thread runs
// above them, so that drawing is never starved by them.
void show_splash() {
    if (splash_thread != nullptr || !find_picture(&picture)) return;
    unit16 name[event_name_capacity];
    splash_event_name(name);
    handoff_event = CreateEventW(nullptr, TRUE, FALSE, name);
    close_request = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    window_shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (handoff_event == nullptr || close_request == nullptr || window_shown == nullptr) return;
    set_environment_value(OMBRIX_ONEFILE_SPLASH, name);
    splash_thread = CreateThread(nullptr, 0, splash_thread_main, nullptr, CREATE_SUSPENDED, nullptr);
    if (splash_thread == nullptr) return;
    SetThreadPriority(splash_thread, THREAD_PRIORITY_ABOVE_NORMAL);
    ResumeThread(splash_thread);
    HANDLE shown_or_gone[2] = {window_shown, splash_thread};
    WaitForMultipleObjects(2, shown_or_gone, FALSE, first_window_wait_ms);
}

void close_splash() {
    if (splash_thread == nullptr || GetCurrentThreadId() == GetThreadId(splash_thread)) return;
    SetEvent(close_request);
    WaitForSingleObject(splash_thread, close_wait_ms);
}

void show_splash_when_unpacking() {
    unset_environment_value(OMBRIX_ONEFILE_SPLASH);
    run_before_reports(close_splash);
    run_before_unpacking(show_splash);
}

static void set_parent_splash_event() {
    unit16* name = get_environment_value(OMBRIX_ONEFILE_SPLASH);
    HANDLE event = name != nullptr ? OpenEventW(EVENT_MODIFY_STATE, FALSE, name) : nullptr;
    if (event == nullptr) return;
    SetEvent(event);
    CloseHandle(event);
}

void close_parent_splash_before_reports() { run_before_reports(set_parent_splash_event); }
