/*
 * Wraps each by-path file-system call. Every wrapper passes its path through long_form_for_call,
 * which returns either the path itself or its long form written into a stack buffer of
 * long_form_capacity units, and then hands that pointer to the Windows call of the same name.
 */
#include "paths/long_path_calls.h"

#include "paths/final_path_prefix.h"

HANDLE create_file_at(const unit16* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    unit16 room[long_form_capacity];
    // The pointer may point into room, so room must stay alive through the system call; it does,
    // being local to this function.
    return CreateFileW(long_form_for_call(path, room), access, share, nullptr, disposition, flags, nullptr);
}

bool create_directory_at(const unit16* path) {
    unit16 room[long_form_capacity];
    return CreateDirectoryW(long_form_for_call(path, room), nullptr) != 0;
}

bool delete_file_at(const unit16* path) {
    unit16 room[long_form_capacity];
    return DeleteFileW(long_form_for_call(path, room)) != 0;
}

bool remove_directory_at(const unit16* path) {
    unit16 room[long_form_capacity];
    return RemoveDirectoryW(long_form_for_call(path, room)) != 0;
}

DWORD attributes_at(const unit16* path) {
    unit16 room[long_form_capacity];
    return GetFileAttributesW(long_form_for_call(path, room));
}

bool set_attributes_at(const unit16* path, DWORD attributes) {
    unit16 room[long_form_capacity];
    return SetFileAttributesW(long_form_for_call(path, room), attributes) != 0;
}

HANDLE find_first_at(const unit16* pattern, WIN32_FIND_DATAW* found, DWORD flags) {
    unit16 room[long_form_capacity];
    return FindFirstFileExW(long_form_for_call(pattern, room), FindExInfoBasic, found, FindExSearchNameMatch, nullptr,
                            flags);
}

bool move_at(const unit16* path, const unit16* target) {
    // Each path needs its own room, because both long forms must exist at once when MoveFileExW
    // runs.
    unit16 path_room[long_form_capacity];
    unit16 target_room[long_form_capacity];
    return MoveFileExW(long_form_for_call(path, path_room), long_form_for_call(target, target_room), 0) != 0;
}
