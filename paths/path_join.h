// Joining a folder and a name into one path: every path the launcher
// composes from a folder and something in it is made here.
#pragma once
#include "base/text16.h"

// Writes folder, a backslash and name into out (capacity units); overflow
// aborts. name may be a relative path of several components; out may be
// folder itself.
void join_path(unit16* out, const unit16* folder, const unit16* name, size_t capacity = path_capacity);

// The last component of path: what follows its last backslash, or the
// whole path when it has none.
const unit16* last_component(const unit16* path);
