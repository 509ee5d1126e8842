// The \\?\ form of a full path, in which the system takes the path as it
// is and accepts it past 260 characters.
#pragma once
#include <stddef.h>

#include "base/text16.h"

// C:\dir becomes \\?\C:\dir and \\server\share\dir \\?\UNC\server\share\dir
// (into out, capacity units); a path already in the \\?\ form stays as it
// is. Overflow aborts.
void compose_long_path(unit16* out, size_t capacity, const unit16* path);
