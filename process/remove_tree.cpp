#include "process/remove_tree.h"

#include <windows.h>

#include "paths/final_path_prefix.h"

// The longest path the system accepts in the \\?\ form.
enum { long_path_capacity = 32768 };
// Each level adds a backslash and at least one unit to the path, so no tree
// that the path can reach is deeper than this.
enum { depth_capacity = long_path_capacity / 2 };

static unit16 tree_path[long_path_capacity];
// The open search of each folder from the top down to the one being listed.
static HANDLE searches[depth_capacity];
static WIN32_FIND_DATAW found;

// Starts listing the folder at tree_path (length units long) and pushes its
// search; found then holds its first entry. False when it can't be listed.
static bool open_folder(size_t length, size_t* depth) {
    if (length + 3 >= long_path_capacity || *depth == depth_capacity) return false;
    append_bounded(tree_path, U16("\\*"), long_path_capacity);
    // Names and attributes only, fetched in large batches: the folder holds
    // about a thousand files and this walk is the bulk of the clean-up.
    HANDLE search = FindFirstFileExW(tree_path, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    tree_path[length] = 0;
    if (search == INVALID_HANDLE_VALUE) return false;
    searches[(*depth)++] = search;
    return true;
}

static bool is_dot_entry(const unit16* name) {
    return text16_equal(name, U16(".")) || text16_equal(name, U16(".."));
}

static void remove_file() {
    if (DeleteFileW(tree_path)) return;
    // A read-only file (the application may have marked one) goes too.
    SetFileAttributesW(tree_path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(tree_path);
}

// Removes what the found entry names (its path in tree_path) unless it is a
// folder that can be listed: that one is opened instead, and true returned.
static bool remove_or_open(size_t* depth) {
    DWORD attributes = found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        remove_file();
        return false;
    }
    // A link to a directory is removed itself, never followed.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && open_folder(text16_length(tree_path), depth)) return true;
    RemoveDirectoryW(tree_path);
    return false;
}

// Depth first, each folder removed once its listing is through; tree_path
// always names the folder whose search is on top.
static void remove_below_top() {
    size_t length = text16_length(tree_path);
    size_t depth = 0;
    bool have_entry = open_folder(length, &depth);
    while (depth > 0) {
        if (!have_entry) {
            FindClose(searches[--depth]);
            if (depth == 0) return;
            RemoveDirectoryW(tree_path);
            length = static_cast<size_t>(find_last_unit(tree_path, '\\') - tree_path);
            tree_path[length] = 0;
        } else if (!is_dot_entry(found.cFileName) &&
                   length + 1 + text16_length(found.cFileName) < long_path_capacity) {
            append_bounded(tree_path, U16("\\"), long_path_capacity);
            append_bounded(tree_path, found.cFileName, long_path_capacity);
            if (remove_or_open(&depth)) {
                length = text16_length(tree_path);
                continue;
            }
            tree_path[length] = 0;
        }
        have_entry = FindNextFileW(searches[depth - 1], &found);
    }
}

void remove_directory_tree(const unit16* directory) {
    make_long_path_form(tree_path, directory, long_path_capacity);
    remove_below_top();
    RemoveDirectoryW(tree_path);
}
