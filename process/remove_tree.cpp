#include "process/remove_tree.h"

#include <stdlib.h>
#include <windows.h>

#include "paths/final_path_prefix.h"

// The longest path the system accepts in the \\?\ form.
enum { long_path_capacity = 32768 };
// Each level adds a backslash and at least one unit to the path, so no tree
// that the path can reach is deeper than this.
enum { depth_capacity = long_path_capacity / 2 };

// One delete's place in the tree, on the heap rather than the thread's
// stack (some 200 KiB), and one per call: the sweep of abandoned folders
// and the parent's own clean-up may delete at the same time.
struct tree_walk {
    unit16 path[long_path_capacity];
    // The open search of each folder from the top down to the one being
    // listed.
    HANDLE searches[depth_capacity];
    size_t depth;
    WIN32_FIND_DATAW found;
};

// Starts listing the folder at walk->path (length units long) and pushes
// its search; found then holds its first entry. False when it can't be
// listed.
static bool open_folder(tree_walk* walk, size_t length) {
    if (length + 3 >= long_path_capacity || walk->depth == depth_capacity) return false;
    append_bounded(walk->path, U16("\\*"), long_path_capacity);
    // Names and attributes only, fetched in large batches: the folder holds
    // about a thousand files and this walk is the bulk of the clean-up.
    HANDLE search = FindFirstFileExW(walk->path, FindExInfoBasic, &walk->found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    walk->path[length] = 0;
    if (search == INVALID_HANDLE_VALUE) return false;
    walk->searches[walk->depth++] = search;
    return true;
}

static bool is_dot_entry(const unit16* name) {
    return text16_equal(name, U16(".")) || text16_equal(name, U16(".."));
}

static void remove_file(const unit16* path) {
    if (DeleteFileW(path)) return;
    // A read-only file (the application may have marked one) goes too.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
}

// Removes what the found entry names (its path in walk->path) unless it is
// a folder that can be listed: that one is opened instead, and true
// returned.
static bool remove_or_open(tree_walk* walk) {
    DWORD attributes = walk->found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        remove_file(walk->path);
        return false;
    }
    // A link to a directory is removed itself, never followed.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && open_folder(walk, text16_length(walk->path))) return true;
    RemoveDirectoryW(walk->path);
    return false;
}

// Depth first, each folder removed once its listing is through; walk->path
// always names the folder whose search is on top.
static void remove_below_top(tree_walk* walk) {
    size_t length = text16_length(walk->path);
    walk->depth = 0;
    bool have_entry = open_folder(walk, length);
    while (walk->depth > 0) {
        if (!have_entry) {
            FindClose(walk->searches[--walk->depth]);
            if (walk->depth == 0) return;
            RemoveDirectoryW(walk->path);
            length = static_cast<size_t>(find_last_unit(walk->path, '\\') - walk->path);
            walk->path[length] = 0;
        } else if (!is_dot_entry(walk->found.cFileName) &&
                   length + 1 + text16_length(walk->found.cFileName) < long_path_capacity) {
            append_bounded(walk->path, U16("\\"), long_path_capacity);
            append_bounded(walk->path, walk->found.cFileName, long_path_capacity);
            if (remove_or_open(walk)) {
                length = text16_length(walk->path);
                continue;
            }
            walk->path[length] = 0;
        }
        have_entry = FindNextFileW(walk->searches[walk->depth - 1], &walk->found);
    }
}

void remove_directory_tree(const unit16* directory) {
    // Without memory for the walk nothing is removed: best effort, as for
    // a file held open; the callers' retries and later starts try again.
    tree_walk* walk = static_cast<tree_walk*>(malloc(sizeof(tree_walk)));
    if (walk == nullptr) return;
    make_long_path_form(walk->path, directory, long_path_capacity);
    remove_below_top(walk);
    RemoveDirectoryW(walk->path);
    free(walk);
}
