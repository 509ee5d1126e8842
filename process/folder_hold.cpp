#include "process/folder_hold.h"

#include <string.h>
#include <windows.h>

#include "base/launcher_state.h"
#include "paths/cache_folder_name.h"
#include "paths/entry_path.h"
#include "paths/final_path_prefix.h"

// What a mark holds: a signature line, the same in every mark.
static const char mark_text[] = "ombrix-onefile cache\r\n";

// Holders share reading and writing with each other and with the files
// being written inside, never deleting. Listing access is what makes the
// system record the hold's sharing (an open for attributes only would not
// keep anyone from renaming the folder).
static const DWORD holder_access = FILE_LIST_DIRECTORY;
static const DWORD holder_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
static const DWORD folder_flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

static bool is_plain_folder(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

hold_result hold_folder(const unit16* path, void** hold) {
    HANDLE folder = CreateFileW(path, holder_access, holder_sharing, nullptr, OPEN_EXISTING, folder_flags, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND: return hold_missing;
            case ERROR_SHARING_VIOLATION: return hold_busy;
            default: return hold_unusable;
        }
    }
    if (!is_plain_folder(folder)) {
        CloseHandle(folder);
        return hold_unusable;
    }
    *hold = folder;
    return hold_taken;
}

void* hold_new_folder(const unit16* path) {
    HANDLE folder =
        CreateFileW(path, holder_access | DELETE, holder_sharing, nullptr, OPEN_EXISTING, folder_flags, nullptr);
    return folder == INVALID_HANDLE_VALUE ? nullptr : folder;
}

// The target goes in the system's own form, \??\C:\dir or
// \??\UNC\server\share\dir: systems whose rename by handle converts a
// path take that form as it is, and those that don't need it.
enum { rename_target_capacity = path_capacity + 8 };

rename_result rename_held_folder(void* hold, const unit16* target, unsigned long* error) {
    unit16 system_form[rename_target_capacity];
    make_long_path_form(system_form, target, rename_target_capacity);
    system_form[1] = '?';
    size_t length = text16_length(system_form);
    size_t size = sizeof(FILE_RENAME_INFO) + (length + 1) * sizeof(unit16);
    alignas(FILE_RENAME_INFO) unsigned char buffer[sizeof(FILE_RENAME_INFO) + rename_target_capacity * sizeof(unit16)];
    memset(buffer, 0, size);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer);
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(length * sizeof(unit16));
    memcpy(info->FileName, system_form, (length + 1) * sizeof(unit16));
    if (SetFileInformationByHandle(hold, FileRenameInfo, info, static_cast<DWORD>(size))) return rename_done;
    *error = GetLastError();
    return *error == ERROR_ALREADY_EXISTS || *error == ERROR_FILE_EXISTS ? rename_target_exists : rename_failed;
}

void release_folder(void* hold) {
    CloseHandle(hold);
}

bool rename_unheld_folder(const unit16* path, const unit16* target) {
    return MoveFileExW(path, target, 0) != 0;
}

static void compose_mark_path(unit16* out, const unit16* folder) {
    compose_entry_path(out, folder, cache_mark_name);
}

bool write_folder_mark(const unit16* folder) {
    unit16 path[path_capacity];
    compose_mark_path(path, folder);
    HANDLE mark = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (mark == INVALID_HANDLE_VALUE) return false;
    DWORD n = sizeof mark_text - 1;
    DWORD written = 0;
    bool ok = WriteFile(mark, mark_text, n, &written, nullptr) && written == n;
    return CloseHandle(mark) && ok;
}

bool has_folder_mark(const unit16* folder) {
    unit16 path[path_capacity];
    compose_mark_path(path, folder);
    HANDLE mark = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (mark == INVALID_HANDLE_VALUE) return false;
    char text[sizeof mark_text] = {};
    DWORD n = 0;
    bool read = ReadFile(mark, text, sizeof mark_text - 1, &n, nullptr) != 0;
    CloseHandle(mark);
    return read && n == sizeof mark_text - 1 && memcmp(text, mark_text, n) == 0;
}
