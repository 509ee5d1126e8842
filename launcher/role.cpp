#include "launcher/role.h"

#include <stdint.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include "base/buffer_fill.h"
#include "base/handoff_env.h"
#include "base/process_times.h"
#include "folders/run_mark.h"
#include "paths/exe_path.h"

// The parent's executable path, in its resolved form.
enum { parent_path_capacity = 2048 };
enum { pid_text_capacity = 128 };

// The process id in OMBRIX_ONEFILE_PARENT, or false when it is not decimal
// digits alone (no blank, no sign: the expansion of {PID} takes the text as
// it stands and accepts digits only) naming a 32-bit number.
static bool parse_parent_id(const unit16* text, DWORD* id) {
    uint64_t value = 0;
    for (const unit16* p = text; *p != 0; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFu) return false;
    }
    *id = static_cast<DWORD>(value);
    return text[0] != 0;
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
    DWORD id = 0;
    if (value == nullptr || !parse_parent_id(value, &id)) return role_parent;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (process == nullptr) return role_parent;
    // A process that has ended can still be opened while someone holds a
    // handle to it; it is no parent to join.
    DWORD exit_code = 0;
    bool alive = GetExitCodeProcess(process, &exit_code) && exit_code == STILL_ACTIVE;
    bool same = alive && is_same_executable(process);
    CloseHandle(process);
    return same ? role_child : role_parent;
}

// True only when the system shows that the process parent_id did not start
// this one: another process is recorded as its creator, or parent_id is
// younger than this process (an id handed on after the creator ended).
// When it can't tell, false.
static bool started_elsewhere(DWORD parent_id) {
    HANDLE parent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent_id);
    uint64_t parent_created = 0, own_created = 0;
    bool known = parent != nullptr && process_creation_time(parent, &parent_created) &&
                 process_creation_time(GetCurrentProcess(), &own_created);
    if (parent != nullptr) CloseHandle(parent);
    if (known && parent_created > own_created) return true;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    DWORD self = GetCurrentProcessId();
    bool elsewhere = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != self) continue;
        elsewhere = entry.th32ParentProcessID != parent_id;
        break;
    }
    CloseHandle(snapshot);
    return elsewhere;
}

bool keeps_child_role(const unit16* directory) {
    unit16* value = get_environment_value(OMBRIX_ONEFILE_PARENT);
    DWORD parent = 0;
    if (value == nullptr || !parse_parent_id(value, &parent)) return false;
    return join_run(directory, parent) || !started_elsewhere(parent);
}

void clear_run_handoff_variables() {
    unset_environment_value(OMBRIX_ONEFILE_PARENT);
    unset_environment_value(OMBRIX_ONEFILE_START);
    unset_environment_value(OMBRIX_ONEFILE_TIME_US);
    unset_environment_value(OMBRIX_ONEFILE_RANDOM);
}

void reset_handoff_variables() {
    clear_run_handoff_variables();
    unit16 id[pid_text_capacity];
    format_decimal(id, pid_text_capacity, static_cast<long>(GetCurrentProcessId()), 0);
    set_environment_value(OMBRIX_ONEFILE_PARENT, id);
}
