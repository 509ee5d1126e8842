// What stands at a path, as the folders' lifetime needs to know it: links
// and junctions are never folders to descend into, hold or empty.
#pragma once
#include "base/text16.h"

// True for the attributes of a plain folder: a directory that is not a
// reparse point (a link or a junction).
bool is_plain_folder(unsigned long attributes);

// True when path names a directory (a link to one included).
bool is_directory(const unit16* path);

// True only when nothing is at path (the file or the folder above it not
// found); a path that can't be looked at for another reason is not gone.
bool is_gone(const unit16* path);
