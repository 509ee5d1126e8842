// Writing archive entries below the extraction directory.
#pragma once
#include "launcher/text16.h"

// With the current name in entry_name: composes the target path (extraction
// directory, backslash, name; overflow aborts) and, for the first entry,
// records it as the application module path. Returns false when write is
// false (the child stops at the first name). Otherwise reads the entry's
// size and contents through read_payload and writes the file, creating
// missing directories; a file that can't be created or written ends the
// process with its report. Returns true once the file is complete.
bool extract_entry(bool write);

// True when the directory is known to exist afterwards: found in the
// created-directory cache, a drive designator, created now or already
// there. The cache is seeded with the "{HOME}" expansion on first use.
bool ensure_directory(const unit16* path);

// True when the directory that contains path exists afterwards; creates it
// and, where needed, its missing ancestors.
bool create_parent_directories(const unit16* path);
