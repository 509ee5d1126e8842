// Paths of entries below a folder.
#pragma once
#include "base/text16.h"

// Composes directory, a backslash and the entry name into out (a path
// buffer of path_capacity units); overflow aborts.
void compose_entry_path(unit16* out, const unit16* directory, const unit16* name);
