// Unpacking the payload into a folder: the one way both modes write it.
#pragma once
#include "base/text16.h"

// Steps of the folder's owner around the first file, each run once and each
// optional: before_first_file when the first name has been read, before any
// folder or file is made; after_first_file when the first file is closed.
// Both get context.
struct first_file_hooks {
    void (*before_first_file)(void* context);
    void (*after_first_file)(void* context);
    void* context;
};

// Opens the payload, walks the whole archive and writes each entry to the
// file of its name below directory, creating missing directories, then
// releases the payload. A file that can't be created or written ends the
// process with its report, as do a payload that can't be opened and
// damaged data; returns once every file is complete and closed. hooks may
// be null.
void unpack_payload(const unit16* directory, const first_file_hooks* hooks);

// True when the directory is known to exist afterwards: found in the
// created-directory cache, a drive designator, created now or already
// there. The cache is seeded with the "{HOME}" expansion on first use.
bool ensure_directory(const unit16* path);

// True when the directory that contains path exists afterwards; creates it
// and, where needed, its missing ancestors.
bool create_parent_directories(const unit16* path);
