// The tree delete that the clean-up, the sweep and the removal of kept
// folders share.
#pragma once
#include "base/text16.h"

// Deletes the directory and everything below it, through \\?\ paths so
// that nothing past 260 characters stays behind. directory is absolute,
// without a trailing backslash, in the usual form (C:\dir, \\server\share\dir)
// or already in the \\?\ or \\.\ form. Links are removed, never followed,
// the directory itself too when it is one, and a file standing in the
// directory's place is removed as a file; read-only files are removed too.
// The walk (folders/tree_walk.h) keeps its place on the heap, so a tree as
// deep as a path can reach is removed like a flat one. Best effort: what
// can't be deleted (a file held open) stays, and nothing is reported.
// Threads may delete different trees at once: each call has buffers of its
// own. last_name (may be null) names an entry at the top that goes only
// once everything else has, and the directory with it: a removal cut short
// (the process ended, a file still open) leaves it in place.
void remove_directory_tree(const unit16* directory, const unit16* last_name = nullptr);
