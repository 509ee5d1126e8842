#include "folders/remove_tree.h"

#include <windows.h>

#include "folders/tree_walk.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"

struct removal {
    const unit16* last_name;  // a name at the top kept until everything else has gone, or null
    bool left_something;      // an entry below the root, or a folder, stayed
    bool root_stayed;         // the latest folder done (the root, once the walk is over) stayed
};

static bool remove_file(const unit16* path) {
    if (delete_file_at(path)) return true;
    // A read-only file (the application may have marked one) goes too.
    set_attributes_at(path, FILE_ATTRIBUTE_NORMAL);
    return delete_file_at(path);
}

// Files go at once; a link to a directory is removed itself, never
// followed.
static bool remove_entry(void* context, const unit16* path, int depth, const WIN32_FIND_DATAW& found) {
    auto* r = static_cast<removal*>(context);
    DWORD attributes = found.dwFileAttributes;
    if (depth == 1 && r->last_name != nullptr && text16_equal(found.cFileName, r->last_name)) return true;
    bool removed = true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) removed = remove_file(path);
    else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) removed = remove_directory_at(path);
    if (!removed) r->left_something = true;
    return true;
}

// Each folder, the root last, once what it held has gone; a link at the
// root comes here unfollowed and is removed itself, and a file standing in
// the root's place goes as a file.
static void remove_emptied_folder(void* context, const unit16* path) {
    auto* r = static_cast<removal*>(context);
    if (r->root_stayed) r->left_something = true;
    r->root_stayed = !remove_directory_at(path) && !(GetLastError() == ERROR_DIRECTORY && remove_file(path));
}

void remove_directory_tree(const unit16* directory, const unit16* last_name) {
    // Without memory for the walk nothing is removed: best effort, as for a
    // file held open; the callers' retries and later starts try again.
    removal r = {last_name, false, false};
    const tree_visitor visitor = {remove_entry, remove_emptied_folder, &r};
    bool whole = walk_tree(directory, visitor);
    if (last_name == nullptr || !whole || r.left_something || !r.root_stayed) return;
    unit16 last_path[path_capacity];
    join_path(last_path, directory, last_name);
    if (remove_file(last_path)) remove_directory_at(directory);
}
