/*
 * Answers what stands at a path from attributes alone: one attributes_at lookup each, and for
 * is_gone the error that lookup left.
 */
#include "folders/folder_kind.h"

#include <windows.h>

#include "paths/long_path_calls.h"

bool is_plain_folder(unsigned long attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool is_directory(const unit16* path) {
    DWORD attributes = attributes_at(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_gone(const unit16* path) {
    if (attributes_at(path) != INVALID_FILE_ATTRIBUTES) return false;
    // Taken at once, before another call replaces the lookup's error.
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
