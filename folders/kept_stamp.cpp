/*
 * Writes and checks the stamp file that sits at kept_stamp_name inside a folder. A folder counts
 * as stamped only when that file begins with the whole signature line.
 */
#include "folders/kept_stamp.h"

#include <string.h>
#include <windows.h>

#include "paths/kept_folder_name.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"

// What a stamp holds: a signature line, the same in every stamp.
static const char stamp_text[] = "ombrix-onefile cache\r\n";

bool write_kept_stamp(const unit16* folder) {
    unit16 path[path_capacity];
    join_path(path, folder, kept_stamp_name);
    HANDLE stamp = create_file_at(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, 0);
    if (stamp == INVALID_HANDLE_VALUE) return false;
    // The terminating null of stamp_text is left out, so the file holds the signature line alone.
    DWORD n = sizeof stamp_text - 1;
    DWORD written = 0;
    // On the disk before the folder is published, as its files are.
    bool ok = WriteFile(stamp, stamp_text, n, &written, nullptr) && written == n && FlushFileBuffers(stamp);
    return CloseHandle(stamp) && ok;
}

bool has_kept_stamp(const unit16* folder) {
    unit16 path[path_capacity];
    join_path(path, folder, kept_stamp_name);
    HANDLE stamp =
        create_file_at(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0);
    if (stamp == INVALID_HANDLE_VALUE) return false;
    char text[sizeof stamp_text] = {};
    DWORD n = 0;
    bool read = ReadFile(stamp, text, sizeof stamp_text - 1, &n, nullptr) != 0;
    CloseHandle(stamp);
    // A file shorter than the signature, or one that differs, reads as unstamped; bytes past the
    // signature are not checked.
    return read && n == sizeof stamp_text - 1 && memcmp(text, stamp_text, n) == 0;
}
