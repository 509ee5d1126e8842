// Writes the payload (payload/archive_format.h) of the collected entries.
#pragma once
#include <vector>

#include "ombrix-pack/inputs/pack_entry.h"

struct payload_settings {
    int level;    // 1..22
    int threads;  // >= 1 asked for: always the multi-threaded compressor,
                  // so the bytes do not depend on the count
};

// The workers a write uses: the threads asked for, at most as many as fit
// the packer's memory budget at the level (under 1 GiB in all).
int payload_workers(const payload_settings& settings);

enum payload_write_result {
    payload_written,
    payload_write_failed,  // reported
    payload_too_big,       // stopped once it grew past the bound; not reported
};

// Needs fd open for writing, positioned where the payload starts, and
// entries as collected. Guarantees on success that the whole payload was
// written at that position, each file read in 1 MiB pieces and never the
// whole archive in memory, the compressor's memory bounded whatever the
// input. With most_bytes (0: none), stops as soon as the payload would be
// larger. Fails, reported with the offending path, when a file cannot be
// read or no longer has its listed size, when writing fails, or when
// libzstd refuses a setting; what was written is then garbage.
payload_write_result write_payload(int fd, const std::vector<pack_entry>& entries, const payload_settings& settings,
                                   uint64_t most_bytes);
