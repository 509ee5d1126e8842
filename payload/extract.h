// Writing archive entries below the extraction directory.
#pragma once
#include "base/text16.h"

// Needs an open payload, read from its start. Walks the whole archive
// through walk_payload and writes each entry to the file of its name below
// directory, creating missing directories. A file that can't be created or
// written ends the process with its report, as does damaged data; returns
// once every file is complete and closed. The hooks, when given, run once
// each: before_first_file when the first name has been read, before any
// folder or file is made; after_first_file when the first file is closed.
struct first_file_hooks {
    void (*before_first_file)();
    void (*after_first_file)();
};
void extract_archive(const unit16* directory, const first_file_hooks* hooks);

// True when the directory is known to exist afterwards: found in the
// created-directory cache, a drive designator, created now or already
// there. The cache is seeded with the "{HOME}" expansion on first use.
bool ensure_directory(const unit16* path);

// True when the directory that contains path exists afterwards; creates it
// and, where needed, its missing ancestors.
bool create_parent_directories(const unit16* path);
