/*
 * Finds and caches the launcher's own executable path in a plain and a resolved form, and holds
 * the path rewrites behind the resolved form. The resolved form passes the module file name
 * through normalize_final_path, which opens the file and asks the system for its final path, then
 * through shorten_path, which shortens the directory part only. A failed open or query leaves the
 * path as it was, while a cut-off result or a failed allocation aborts through fail_fast.
 */
#include "paths/exe_path.h"

#include <stdlib.h>
#include <windows.h>

#include "base/buffer_fill.h"
#include "base/fail_fast.h"
#include "paths/final_path_prefix.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"

// One unit more than a path buffer, so that a module name of 4096 units is
// still told apart from a cut-off one.
enum { own_path_capacity = 4097 };

// One cache per form; a zero first unit marks that form as not yet computed.
static unit16 plain_own_path[own_path_capacity];
static unit16 resolved_own_path[own_path_capacity];

typedef DWORD(WINAPI* final_path_function)(HANDLE, LPWSTR, DWORD, DWORD);

const unit16* resolve_executable_path(bool resolved) {
    unit16* path = resolved ? resolved_own_path : plain_own_path;
    if (path[0] != 0) return path;
    DWORD n = GetModuleFileNameW(nullptr, path, own_path_capacity);
    if (buffer_fill_of(n, own_path_capacity) != buffer_filled) fail_fast();
    normalize_final_path(path, path, own_path_capacity, resolved);
    // Shortening runs after normalizing, so it applies to the final path's directories, and only
    // in the resolved form.
    if (resolved) shorten_path(path, own_path_capacity);
    return path;
}

void normalize_final_path(unit16* destination, const unit16* source, size_t capacity, bool resolve) {
    if (!resolve) {
        copy_bounded(destination, source, capacity);
        return;
    }
    HANDLE file = create_file_at(source, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL);
    // Copied before the open is checked, so every early return leaves source in destination.
    copy_bounded(destination, source, capacity);
    if (file == INVALID_HANDLE_VALUE) return;
    // Looked up at run time: systems before Vista lack it.
    auto final_path = reinterpret_cast<final_path_function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("Kernel32.dll"), "GetFinalPathNameByHandleW")));
    unit16 final_text[own_path_capacity];
    // final_text holds own_path_capacity units, so the query must never be told it has more room
    // than that.
    if (capacity > own_path_capacity) fail_fast();
    // A missing function counts as n = 0, a failed query, which keeps the copied source.
    DWORD n = final_path != nullptr ? final_path(file, final_text, static_cast<DWORD>(capacity), 0) : 0;
    CloseHandle(file);
    buffer_fill fill = buffer_fill_of(n, static_cast<uint32_t>(capacity));
    if (fill == buffer_cut_off) fail_fast();
    if (fill == buffer_failed) return;
    // Terminated at n, then strip_final_path_prefix turns \\?\C:\x into C:\x and \\?\UNC\server
    // into \\server.
    final_text[n] = 0;
    strip_final_path_prefix(final_text);
    copy_bounded(destination, final_text, capacity);
}

void shorten_path(unit16* path, size_t capacity) {
    unit16* name = nullptr;
    // The path is cut at its last backslash and the name set aside; for C:\Program Files\app.exe
    // only C:\Program Files is shortened, and app.exe is joined back afterwards.
    unit16* last = find_last_unit(path, '\\');
    if (last != nullptr) {
        *last = 0;
        name = _wcsdup(last + 1);
        if (name == nullptr) fail_fast();
    }
    // Without a buffer the call returns the units needed, terminator included; zero means failure,
    // and the directory stays long while the name is still rejoined.
    DWORD needed = GetShortPathNameW(path, nullptr, 0);
    if (needed != 0) {
        unit16* shorter = static_cast<unit16*>(malloc((needed + 1) * sizeof(unit16)));
        if (shorter == nullptr) fail_fast();
        DWORD n = GetShortPathNameW(path, shorter, needed + 1);
        buffer_fill fill = buffer_fill_of(n, needed + 1);
        if (fill == buffer_cut_off) fail_fast();
        // Only a complete result replaces the directory; a failed second query leaves it
        // unchanged.
        if (fill == buffer_filled) copy_bounded(path, shorter, capacity);
        free(shorter);
    }
    if (name != nullptr) {
        join_path(path, path, name, capacity);
        free(name);
    }
}

void make_path_absolute(unit16* path) {
    unit16 full[path_capacity];
    // Relative parts are resolved against the current directory; a result that fails or doesn't
    // fit aborts.
    DWORD n = GetFullPathNameW(path, path_capacity, full, nullptr);
    if (buffer_fill_of(n, path_capacity) != buffer_filled) fail_fast();
    copy_bounded(path, full, path_capacity);
}
