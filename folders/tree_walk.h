// One walk of a folder tree, shared by the clean-up's delete and the cached
// mode's completeness check: each folder listed once (FindFirstFileExW,
// names, attributes and sizes only, in large batches), through \\?\ paths
// so that nothing past 260 characters is missed, links never followed. The
// walk keeps its place on the heap, one per call, not on the thread's
// stack, so a tree as deep as a path can reach is walked like a flat one,
// and threads may walk different trees at once.
#pragma once
#include <windows.h>

#include "base/text16.h"

struct tree_visitor {
    // Every entry below the root, a folder before what it holds: its path
    // (\\?\ form), its depth (1 for what the root itself holds) and what
    // the listing says of it. Returning false stops the walk.
    bool (*entry)(void* context, const unit16* path, int depth, const WIN32_FIND_DATAW& found);
    // Each folder once its listing has ended, the root last, or once it has
    // turned out not to be listable (a root that is a link or a file is not
    // listed); may be null.
    void (*folder_done)(void* context, const unit16* path);
    void* context;
};

// Walks the tree below directory (absolute, without a trailing backslash,
// in the usual form or already in the \\?\ or \\.\ form). A folder entry is
// descended into unless it is a reparse point (a link or junction), which
// is visited as an entry only; a root that is one is not listed at all. A
// folder below the root that can't be listed, or an entry whose path would
// outgrow 32767 units, is passed over and the walk goes on. True when every folder, the root included, was
// listed to its end and the visitor never stopped the walk; false
// otherwise, and when memory ran out.
bool walk_tree(const unit16* directory, const tree_visitor& visitor);
