/*
 * Walks a directory tree depth first without recursion: a stack of open FindFirstFileExW searches,
 * one per folder level, shares one path buffer, each level keeping its folder's path length. Each
 * entry goes to visitor.entry with its full path and depth before any descent. Real folders, but
 * not reparse points, are then opened as a new level. folder_done gets each subfolder's path once
 * its listing ends, after its contents. Any failure (no memory, a path too long, a listing error,
 * or entry returning false) stops the walk.
 */
#include "process/tree_walk.h"

#include <stdlib.h>

#include "paths/long_path.h"

// The longest path the system accepts in the \\?\ form.
enum { long_path_capacity = 32768 };
// Levels allocated at first. The stack doubles when a deeper folder needs room, for example from
// 16 to 32 at the 17th open level.
enum { first_level_capacity = 16 };

// One open search: the folder it lists is path[0..length).
struct walk_level {
    HANDLE search;
    size_t length;
};

struct walk_state {
    unit16* path;
    walk_level* levels;
    size_t depth;
    size_t capacity;
};

static bool is_dot_entry(const unit16* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

static bool descends_into(const WIN32_FIND_DATAW& found) {
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Starts listing the folder path[0..length); its first entry lands in found.
static bool open_level(walk_state* w, size_t length, WIN32_FIND_DATAW* found) {
    if (w->depth == w->capacity) {
        size_t capacity = w->capacity * 2;
        auto* grown = static_cast<walk_level*>(realloc(w->levels, capacity * sizeof(walk_level)));
        if (grown == nullptr) return false;
        w->levels = grown;
        w->capacity = capacity;
    }
    // The "\*" pattern and its terminator are written past the folder's path and cut off again
    // after the search opens, so path[0..length) stays the folder.
    if (length + 3 > long_path_capacity) return false;
    w->path[length] = '\\';
    w->path[length + 1] = '*';
    w->path[length + 2] = 0;
    HANDLE search =
        FindFirstFileExW(w->path, FindExInfoBasic, found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    w->path[length] = 0;
    if (search == INVALID_HANDLE_VALUE) return false;
    w->levels[w->depth++] = walk_level{search, length};
    return true;
}

// Appends "\name" to the path; false when it would not fit.
static bool append_name(walk_state* w, size_t length, const unit16* name) {
    size_t n = text16_length(name);
    // The check uses >= so that one unit stays free for the terminator.
    if (length + 1 + n >= long_path_capacity) return false;
    w->path[length] = '\\';
    for (size_t i = 0; i < n; ++i) w->path[length + 1 + i] = name[i];
    w->path[length + 1 + n] = 0;
    return true;
}

static bool walk_levels(walk_state* w, const tree_visitor& visitor, WIN32_FIND_DATAW* found) {
    // Whether found holds an entry of the top level not visited yet.
    bool pending = true;
    while (w->depth > 0) {
        walk_level top = w->levels[w->depth - 1];
        // After open_level, found already holds the first entry, so FindNextFileW is skipped once.
        if (!pending && !FindNextFileW(top.search, found)) {
            if (GetLastError() != ERROR_NO_MORE_FILES) return false;
            FindClose(top.search);
            --w->depth;
            w->path[top.length] = 0;
            // The root gets no folder_done. Only folders below it do.
            if (w->depth > 0 && visitor.folder_done != nullptr) visitor.folder_done(visitor.context, w->path);
            continue;
        }
        pending = false;
        if (is_dot_entry(found->cFileName)) continue;
        if (!append_name(w, top.length, found->cFileName)) return false;
        if (!visitor.entry(visitor.context, w->path, static_cast<int>(w->depth), *found)) return false;
        // The new level's first entry lands in found and is visited on the next pass.
        if (descends_into(*found)) {
            if (!open_level(w, text16_length(w->path), found)) return false;
            pending = true;
            continue;
        }
        // For a file or a link, the name is cut off again, leaving the level's folder path.
        w->path[top.length] = 0;
    }
    return true;
}

bool walk_tree(const unit16* directory, const tree_visitor& visitor) {
    walk_state w = {};
    w.path = static_cast<unit16*>(malloc(long_path_capacity * sizeof(unit16)));
    w.levels = static_cast<walk_level*>(malloc(first_level_capacity * sizeof(walk_level)));
    w.capacity = first_level_capacity;
    bool ok = false;
    if (w.path != nullptr && w.levels != nullptr && text16_length(directory) + 8 < long_path_capacity) {
        compose_long_path(w.path, long_path_capacity, directory);
        WIN32_FIND_DATAW found;
        ok = open_level(&w, text16_length(w.path), &found) && walk_levels(&w, visitor, &found);
    }
    while (w.depth > 0) FindClose(w.levels[--w.depth].search);
    free(w.levels);
    free(w.path);
    return ok;
}
