// Writes the payload (payload/archive_format.h) of the collected entries.
#pragma once
#include <vector>

#include "ombrix-pack/pack_entry.h"

struct payload_settings {
    int level;    // 1..22
    int threads;  // >= 1: always the multi-threaded compressor, so the
                  // bytes do not depend on the count
};

// Needs fd open for writing, positioned where the payload starts, and
// entries as collected. Guarantees on success that the whole payload was
// written at that position, each file read in 1 MiB pieces and never the
// whole archive in memory. Fails, reported with the offending path, when a
// file cannot be read or no longer has its listed size, when writing fails,
// or when libzstd refuses a setting; what was written is then garbage.
bool write_payload(int fd, const std::vector<pack_entry>& entries, const payload_settings& settings);
