#include "process/remove_tree.h"

#include <stdlib.h>
#include <windows.h>

// The longest path the system accepts in the \\?\ form.
enum { long_path_capacity = 32768 };

// tree_path holds the directory's \\?\ path (length units) and room for
// long_path_capacity units; each call has its own, so that a sweep on
// another thread and the clean-up may delete at the same time.
static void remove_below(unit16* tree_path, size_t length) {
    if (length + 3 >= long_path_capacity) return;
    append_bounded(tree_path, U16("\\*"), long_path_capacity);
    WIN32_FIND_DATAW found;
    // Names and attributes only, fetched in large batches: the folder holds
    // about a thousand files and this walk is the bulk of the clean-up.
    HANDLE search = FindFirstFileExW(tree_path, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    tree_path[length] = 0;
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const unit16* name = found.cFileName;
        if (text16_equal(name, U16(".")) || text16_equal(name, U16(".."))) continue;
        if (length + 1 + text16_length(name) >= long_path_capacity) continue;
        append_bounded(tree_path, U16("\\"), long_path_capacity);
        append_bounded(tree_path, name, long_path_capacity);
        // A link to a directory is removed itself, never followed.
        bool is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        if (is_directory) {
            remove_below(tree_path, text16_length(tree_path));
            RemoveDirectoryW(tree_path);
        } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            RemoveDirectoryW(tree_path);
        } else if (!DeleteFileW(tree_path)) {
            // A read-only file (the application may have marked one) goes too.
            SetFileAttributesW(tree_path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(tree_path);
        }
        tree_path[length] = 0;
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void remove_directory_tree(const unit16* directory) {
    unit16* tree_path = static_cast<unit16*>(malloc(long_path_capacity * sizeof(unit16)));
    if (tree_path == nullptr) return;
    // C:\dir becomes \\?\C:\dir and \\server\share\dir \\?\UNC\server\share\dir.
    bool unc = directory[0] == '\\' && directory[1] == '\\';
    copy_bounded(tree_path, unc ? U16("\\\\?\\UNC") : U16("\\\\?\\"), long_path_capacity);
    append_bounded(tree_path, unc ? directory + 1 : directory, long_path_capacity);
    remove_below(tree_path, text16_length(tree_path));
    RemoveDirectoryW(tree_path);
    free(tree_path);
}
