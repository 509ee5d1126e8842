// Reading one entry name of the archive, the first step of each pass of the
// archive walk.
#pragma once
#include "payload/entry_name.h"
#include "payload/stream_reader.h"

enum archive_name_result {
    archive_name_entry,  // name holds a valid entry name
    archive_name_end,    // the end marker (an empty name) was read
    archive_name_bad,    // undecodable data, a name of 1024 units or more, or an unsafe name
};

// Reads UTF-16LE units, one read of 2 bytes each, into name (entry_name_capacity
// units) up to and including the terminating zero unit. Never writes past the
// buffer: a name that does not fit is archive_name_bad. Only names that
// entry_name_is_valid accepts are entries, so nothing can escape the
// extraction directory.
archive_name_result archive_read_name(stream_reader* reader, unit16* name);
