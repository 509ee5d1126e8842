// The folders unpacking creates, each made once: a cache of the directories
// known to exist, so that the many files of one directory cost one
// CreateDirectoryW in all. Used by one thread at a time (the writers take
// turns, payload/extract.h).
#pragma once
#include "base/text16.h"

// True when the directory is known to exist afterwards: found in the
// created-directory cache, a drive designator, created now or already
// there. The cache is seeded with the "{HOME}" expansion on first use.
bool ensure_directory(const unit16* path);

// True when the directory that contains path exists afterwards; creates it
// and, where needed, its missing ancestors: the nearest first, climbing
// only while a level can't be made, then down again. One buffer, however
// deep the path.
bool create_parent_directories(const unit16* path);
