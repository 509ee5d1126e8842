/*
 * Windows definitions of the platform calls that template expansion makes, each a thin
 * pass-through to one system call, with the file time's two halves and the counter widened to
 * int64_t.
 */
#include "paths/template_platform.h"

#include <stdlib.h>
#include <windows.h>

#include <shlobj.h>

uint32_t platform_temp_path(unit16* out, uint32_t capacity) {
    return GetTempPathW(capacity, out);
}

bool platform_shell_folder(int csidl, unit16* out) {
    return SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, out) == S_OK;
}

const unit16* platform_program_text() {
    // Checks both the count and the vector, so a runtime that built no wide argument vector, or
    // one with no element, gives null.
    return (__argc > 0 && __wargv != nullptr) ? __wargv[0] : nullptr;
}

uint32_t platform_process_id() {
    return GetCurrentProcessId();
}

int64_t platform_system_time() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

int64_t platform_performance_counter() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}
