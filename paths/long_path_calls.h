// Every call by which the launcher reaches a file or folder by its path, in
// one place: each hands the system the path's \\?\ form
// (long_form_for_call, paths/final_path_prefix.h), so that nothing the
// launcher creates, opens, lists, renames or removes stops at the 260 units
// (folders: 248) of a plain path on a Windows whose system-wide long-path
// setting is off, which is the default; an executable's manifest does not
// lift that limit. No other file of the launcher names these calls
// (tests/long_path_calls_check.py), and under Wine's +file trace no plain
// path of 248 units or more reaches them (tests/reliability/long_path_test.py).
// Each takes and returns what the system call of its name does, and fails
// as it does, with the system's error for GetLastError.
#pragma once
#include <windows.h>

#include "base/text16.h"

// CreateFileW, no security attributes and no template.
HANDLE create_file_at(const unit16* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

// CreateDirectoryW, no security attributes.
bool create_directory_at(const unit16* path);

// DeleteFileW, RemoveDirectoryW.
bool delete_file_at(const unit16* path);
bool remove_directory_at(const unit16* path);

// GetFileAttributesW, SetFileAttributesW.
DWORD attributes_at(const unit16* path);
bool set_attributes_at(const unit16* path, DWORD attributes);

// FindFirstFileExW of pattern (a folder's path, a backslash and a name
// with wildcards): names, attributes, sizes and times only, with flags.
HANDLE find_first_at(const unit16* pattern, WIN32_FIND_DATAW* found, DWORD flags);

// MoveFileExW without flags: never over anything, on the same volume.
bool move_at(const unit16* path, const unit16* target);
