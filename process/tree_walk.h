// One walk of a folder tree: each folder listed once (FindFirstFileExW,
// names, attributes and sizes only, in large batches), through \\?\ paths
// so that nothing past 260 characters is missed, links never followed. The
// walk keeps its place in a list of open searches on the heap rather than
// on the stack, so any depth the system allows is walked.
#pragma once
#include <windows.h>

#include "base/text16.h"

struct tree_visitor {
    // Every entry below the root, a folder before what it holds: its path
    // (\\?\ form), its depth (1 for what the root itself holds) and what
    // the listing says of it. Returning false stops the walk.
    bool (*entry)(void* context, const unit16* path, int depth, const WIN32_FIND_DATAW& found);
    // Each folder below the root once everything it holds has been
    // visited; may be null.
    void (*folder_done)(void* context, const unit16* path);
    void* context;
};

// Walks the tree below directory (a full path: drive, UNC or \\?\). A
// folder entry is descended into unless it is a reparse point (a link or
// junction), which is visited as an entry only. True when every folder was
// listed to its end; false when the visitor stopped the walk, a folder
// (the root included) could not be listed, a path outgrew 32767 units, or
// memory ran out.
bool walk_tree(const unit16* directory, const tree_visitor& visitor);
