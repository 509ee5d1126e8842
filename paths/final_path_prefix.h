// The \\?\ prefix of Windows paths: taken off the final paths the system
// reports, put on the paths handed to calls that must reach past MAX_PATH.
#pragma once
#include <stddef.h>

#include "base/text16.h"

// Rewrites a final path as the system reports it into the usual form, in
// place: \\?\C:\dir\file becomes C:\dir\file and \\?\UNC\server\share\file
// becomes \\server\share\file. Any other form (a volume named by its GUID)
// keeps its prefix.
void strip_final_path_prefix(unit16* path);

// Writes the \\?\ form of path, an absolute path as the full-path query
// gives it, into out (capacity units): C:\dir becomes \\?\C:\dir,
// \\server\share\dir becomes \\?\UNC\server\share\dir, the device form
// \\.\C:\dir becomes \\?\C:\dir, and a path already in the \\?\ form (a
// \\?\UNC\ one included) is copied unchanged. Overflow aborts.
void make_long_path_form(unit16* out, const unit16* path, size_t capacity);
