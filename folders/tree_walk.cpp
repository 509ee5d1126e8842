#include "folders/tree_walk.h"

#include <stdlib.h>

#include "folders/folder_kind.h"
#include "paths/final_path_prefix.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"

// The longest path the system accepts in the \\?\ form.
enum { long_path_capacity = 32768 };
// Each level adds a backslash and at least one unit to the path, so no tree
// that the path can reach is deeper than this.
enum { depth_capacity = long_path_capacity / 2 };

// One walk's place in the tree: some 200 KiB, too much for a thread's stack.
struct walk_place {
    unit16 path[long_path_capacity];
    // The open search of each folder from the top down to the one being
    // listed; path always names the folder whose search is on top.
    HANDLE searches[depth_capacity];
    size_t depth;
    WIN32_FIND_DATAW found;
    bool whole;  // every folder listed to its end so far
};

// Starts listing the folder at place->path (length units long) and pushes
// its search; found then holds its first entry. False when it can't be
// listed.
static bool open_folder(walk_place* place, size_t length) {
    if (length + 3 >= long_path_capacity || place->depth == depth_capacity) return false;
    join_path(place->path, place->path, U16("*"), long_path_capacity);
    // Names, attributes and sizes only, fetched in large batches: an
    // application's folder holds about a thousand files.
    HANDLE search = find_first_at(place->path, &place->found, FIND_FIRST_EX_LARGE_FETCH);
    place->path[length] = 0;
    if (search == INVALID_HANDLE_VALUE) return false;
    place->searches[place->depth++] = search;
    return true;
}

static bool is_dot_entry(const unit16* name) {
    return text16_equal(name, U16(".")) || text16_equal(name, U16(".."));
}

static void report_folder_done(const walk_place* place, const tree_visitor& visitor) {
    if (visitor.folder_done != nullptr) visitor.folder_done(visitor.context, place->path);
}

// Closes the top folder's search and reports the folder done; place->path
// then names its parent again, unless it was the root.
static void close_top_folder(walk_place* place, const tree_visitor& visitor) {
    FindClose(place->searches[--place->depth]);
    report_folder_done(place, visitor);
    if (place->depth > 0) *find_last_unit(place->path, '\\') = 0;
}

// Depth first from the root, whose search is open.
static bool walk_below_root(walk_place* place, const tree_visitor& visitor) {
    bool have_entry = true;
    while (place->depth > 0) {
        if (!have_entry) {
            if (GetLastError() != ERROR_NO_MORE_FILES) place->whole = false;
            close_top_folder(place, visitor);
        } else if (!is_dot_entry(place->found.cFileName)) {
            size_t length = text16_length(place->path);
            if (length + 1 + text16_length(place->found.cFileName) >= long_path_capacity) {
                place->whole = false;
            } else {
                join_path(place->path, place->path, place->found.cFileName, long_path_capacity);
                int depth = static_cast<int>(place->depth);
                if (!visitor.entry(visitor.context, place->path, depth, place->found)) return false;
                if (is_plain_folder(place->found.dwFileAttributes)) {
                    if (open_folder(place, text16_length(place->path))) continue;
                    place->whole = false;
                    report_folder_done(place, visitor);
                }
                place->path[length] = 0;
            }
        }
        if (place->depth > 0) have_entry = FindNextFileW(place->searches[place->depth - 1], &place->found);
    }
    return place->whole;
}

bool walk_tree(const unit16* directory, const tree_visitor& visitor) {
    walk_place* place = static_cast<walk_place*>(malloc(sizeof(walk_place)));
    if (place == nullptr) return false;
    place->depth = 0;
    place->whole = true;
    make_long_path_form(place->path, directory, long_path_capacity);
    // A link at the root is no more followed than one below it.
    DWORD attributes = attributes_at(place->path);
    bool listed = attributes != INVALID_FILE_ATTRIBUTES && is_plain_folder(attributes) &&
                  open_folder(place, text16_length(place->path));
    bool whole = listed && walk_below_root(place, visitor);
    if (!listed && attributes != INVALID_FILE_ATTRIBUTES) report_folder_done(place, visitor);
    while (place->depth > 0) FindClose(place->searches[--place->depth]);
    free(place);
    return whole;
}
