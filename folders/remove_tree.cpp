#include "folders/remove_tree.h"

#include "folders/tree_walk.h"

static void remove_file(const unit16* path) {
    if (DeleteFileW(path)) return;
    // A read-only file (the application may have marked one) goes too.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
}

// Files go at once; a link to a directory is removed itself, never
// followed.
static bool remove_entry(void*, const unit16* path, int, const WIN32_FIND_DATAW& found) {
    DWORD attributes = found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) remove_file(path);
    else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) RemoveDirectoryW(path);
    return true;
}

// Each folder, the root last, once what it held has gone; a link at the
// root comes here unfollowed and is removed itself.
static void remove_emptied_folder(void*, const unit16* path) {
    RemoveDirectoryW(path);
}

void remove_directory_tree(const unit16* directory) {
    // Without memory for the walk nothing is removed: best effort, as for a
    // file held open; the callers' retries and later starts try again.
    const tree_visitor removal = {remove_entry, remove_emptied_folder, nullptr};
    walk_tree(directory, removal);
}
