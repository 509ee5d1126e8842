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

// Room for the long form of any path of path_capacity units: that of
// \\server\share (\\?\UNC\server\share) is six units longer.
enum { long_form_capacity = path_capacity + 8 };

// The form in which path goes to a file-system call: path itself when it
// is already in the \\?\ form (however long, as the tree walk's are), or
// when it is not a full path (C:\ or \\server\share, no forward slash, no
// "." or ".." component: the long form skips the rewriting that other
// paths need); otherwise its long form, written into room
// (long_form_capacity units). Windows takes a plain path
// of 260 units or more (a folder's of 248 or more) only where the
// system-wide long-path setting is on; the \\?\ form, always.
const unit16* long_form_for_call(const unit16* path, unit16* room);
