/*
 * Reads and sets a kept folder's last-write time as its time of use. Times are 64-bit file-time
 * counts built from FILETIME's two halves, and mark_kept_folder_used stamps now and hands back the
 * previous mark.
 */
#include "folders/kept_use.h"

#include "paths/long_path_calls.h"

static uint64_t time_of(const FILETIME& time) {
    // The high half is shifted up 32 bits with the low half below it: high 1 and low 5 give
    // 4294967301.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

uint64_t file_time_now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return time_of(now);
}

uint64_t listed_write_time(const WIN32_FIND_DATAW& found) {
    return time_of(found.ftLastWriteTime);
}

bool set_kept_folder_use(const unit16* path, uint64_t time, uint64_t* before) {
    // Attributes only: no sharing of the holders' is asked for, and a link
    // is opened itself, never followed.
    HANDLE folder = create_file_at(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE) return false;
    FILETIME had = {};
    // The old time is read only when the caller wants it; with before null the read counts as
    // done.
    bool read = before == nullptr || GetFileTime(folder, nullptr, nullptr, &had);
    FILETIME set = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    bool written = SetFileTime(folder, nullptr, nullptr, &set) != 0;
    CloseHandle(folder);
    // If GetFileTime failed, had stays zeroed, so *before gets 0.
    if (before != nullptr) *before = time_of(had);
    return read && written;
}

uint64_t mark_kept_folder_used(const unit16* path) {
    uint64_t before = 0;
    // Any failure gives 0, which kept_folder_removal_due takes as long ago.
    return set_kept_folder_use(path, file_time_now(), &before) ? before : 0;
}
