#include "folders/folder_hold.h"

#include <string.h>
#include <windows.h>

#include "folders/folder_kind.h"
#include "paths/final_path_prefix.h"
#include "paths/long_path_calls.h"

// Holders share reading and writing with each other and with the files
// being written inside, never deleting. Listing access is what makes the
// system record the hold's sharing (an open for attributes only would not
// keep anyone from renaming the folder).
static const DWORD holder_access = FILE_LIST_DIRECTORY;
static const DWORD holder_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
static const DWORD folder_flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// Windows opens a link at path itself, never what it names, so the handle
// shows a link as one. Wine opens what it names and shows a plain folder
// there; the path, looked at once the hold keeps the folder from being
// renamed or replaced, shows the link under both.
static bool holds_plain_folder(HANDLE handle, const unit16* path) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) && is_plain_folder(info.dwFileAttributes) &&
           is_plain_folder(attributes_at(path));
}

hold_result hold_folder(const unit16* path, void** hold) {
    HANDLE folder = create_file_at(path, holder_access, holder_sharing, OPEN_EXISTING, folder_flags);
    if (folder == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND: return hold_missing;
            case ERROR_SHARING_VIOLATION: return hold_busy;
            default: return hold_unusable;
        }
    }
    if (!holds_plain_folder(folder, path)) {
        CloseHandle(folder);
        return hold_unusable;
    }
    *hold = folder;
    return hold_taken;
}

void* hold_new_folder(const unit16* path) {
    HANDLE folder = create_file_at(path, holder_access | DELETE, holder_sharing, OPEN_EXISTING, folder_flags);
    if (folder == INVALID_HANDLE_VALUE) return nullptr;
    if (holds_plain_folder(folder, path)) return folder;
    CloseHandle(folder);
    return nullptr;
}

unsigned long (*rename_refusal_for_tests)(const unit16* target);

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
    if (rename_refusal_for_tests != nullptr && (*error = rename_refusal_for_tests(target)) != 0) return rename_failed;
    if (SetFileInformationByHandle(hold, FileRenameInfo, info, static_cast<DWORD>(size))) return rename_done;
    *error = GetLastError();
    return *error == ERROR_ALREADY_EXISTS || *error == ERROR_FILE_EXISTS ? rename_target_exists : rename_failed;
}

void release_folder(void* hold) {
    CloseHandle(hold);
}

bool rename_unheld_folder(const unit16* path, const unit16* target) {
    return move_at(path, target);
}
