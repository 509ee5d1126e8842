#include "launcher/role.h"

#include <errno.h>
#include <stdio.h>
#include <wchar.h>
#include <windows.h>
#include <psapi.h>

#include "base/buffer_fill.h"
#include "base/handoff_env.h"
#include "paths/exe_path.h"

// The parent's executable path, in its resolved form.
enum { parent_path_capacity = 2048 };
enum { pid_text_capacity = 128 };

// The process id in OMBRIX_ONEFILE_PARENT, or false when it is not a whole
// decimal number of the long range.
static bool parse_parent_id(const unit16* text, long* id) {
    wchar_t* end = nullptr;
    errno = 0;
    long value = wcstol(text, &end, 10);
    if (errno == ERANGE || end == text || *end != 0) return false;
    *id = value;
    return true;
}

// The module-name query reads the other process's memory, which a debugger
// or tracer attached to it can refuse; the image-name query needs no such
// read. Without the fallback such a child would take itself for a parent
// and unpack, and its own child likewise, without end.
static bool query_executable_path(HANDLE process, unit16* path) {
    DWORD n = K32GetModuleFileNameExW(process, nullptr, path, parent_path_capacity);
    buffer_fill fill = buffer_fill_of(n, parent_path_capacity);
    if (fill != buffer_failed) return fill == buffer_filled;
    DWORD size = parent_path_capacity;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) size = 0;
    return buffer_fill_of(size, parent_path_capacity) == buffer_filled;
}

static bool is_same_executable(HANDLE process) {
    unit16 parent_path[parent_path_capacity];
    if (!query_executable_path(process, parent_path)) return false;
    normalize_final_path(parent_path, parent_path, parent_path_capacity, true);
    shorten_path(parent_path, parent_path_capacity);
    return text16_equal(parent_path, resolve_executable_path(true));
}

launcher_role detect_role() {
    unit16* value = get_environment_value(OMBRIX_ONEFILE_PARENT);
    long id = 0;
    if (value == nullptr || !parse_parent_id(value, &id)) return role_parent;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) return role_parent;
    // A process that has ended can still be opened while someone holds a
    // handle to it; it is no parent to join.
    DWORD exit_code = 0;
    bool alive = GetExitCodeProcess(process, &exit_code) && exit_code == STILL_ACTIVE;
    bool same = alive && is_same_executable(process);
    CloseHandle(process);
    return same ? role_child : role_parent;
}

void clear_run_handoff_variables() {
    unset_environment_value(OMBRIX_ONEFILE_PARENT);
    unset_environment_value(OMBRIX_ONEFILE_START);
    unset_environment_value(OMBRIX_ONEFILE_TIME_US);
    unset_environment_value(OMBRIX_ONEFILE_RANDOM);
}

void reset_handoff_variables() {
    clear_run_handoff_variables();
    char narrow[pid_text_capacity];
    snprintf(narrow, sizeof narrow, "%ld", static_cast<long>(GetCurrentProcessId()));
    unit16 wide[pid_text_capacity];
    widen_ascii(wide, narrow, pid_text_capacity);
    set_environment_value(OMBRIX_ONEFILE_PARENT, wide);
}
