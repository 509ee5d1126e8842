#include "process/remove_tree.h"

#include <stdlib.h>

#include "paths/final_path_prefix.h"
#include "process/tree_walk.h"

// The longest path the system accepts in the \\?\ form.
enum { long_path_capacity = 32768 };

static void remove_file(const unit16* path) {
    if (DeleteFileW(path)) return;
    // A read-only file (the application may have marked one) goes too.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
}

// Files go at once; a link to a directory is removed itself, never
// followed; a plain folder goes once everything in it has gone.
static bool remove_entry(void*, const unit16* path, int, const WIN32_FIND_DATAW& found) {
    DWORD attributes = found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) remove_file(path);
    else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) RemoveDirectoryW(path);
    return true;
}

static void remove_emptied_folder(void*, const unit16* path) {
    RemoveDirectoryW(path);
}

void remove_directory_tree(const unit16* directory) {
    const tree_visitor removal = {remove_entry, remove_emptied_folder, nullptr};
    walk_tree(directory, removal);
    // The root's long form on the heap, as the walk's place: a caller may
    // have little stack left. Without memory nothing is removed: best
    // effort, as for a file held open; retries and later starts try again.
    auto* root = static_cast<unit16*>(malloc(long_path_capacity * sizeof(unit16)));
    if (root == nullptr) return;
    make_long_path_form(root, directory, long_path_capacity);
    RemoveDirectoryW(root);
    free(root);
}
