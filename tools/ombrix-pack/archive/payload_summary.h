// What a cached launcher knows of its payload without decoding it, written
// into the image with its texts (base/image_constants.h on the launcher's
// side): the identity that names its folder, and the counts by which a kept
// folder is found complete.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "ombrix-pack/inputs/pack_entry.h"

struct payload_summary {
    uint64_t identity = 0;  // 64-bit FNV-1a of the payload file's bytes
    uint64_t entry_count = 0;
    uint64_t content_bytes = 0;
    std::u16string module_name;     // the first entry's name
    bool names_kept_stamp = false;  // a top-level entry is named as the kept folder's stamp
};

// The counts, the module's name and the stamp check of entries as collected
// (the identity is left as it was).
void summarize_entries(const std::vector<pack_entry>& entries, payload_summary* summary);

// Adds one entry to the counts, as a walk of an archive meets it.
void count_entry(payload_summary* summary, const std::u16string& name, uint64_t size);

// Needs fd open for reading, holding the payload's length bytes at offset.
// Sets summary->identity from them; a read failure is reported and gives
// false.
bool identify_payload(int fd, uint64_t offset, uint64_t length, payload_summary* summary);

// The identity as the launcher's folder name: 16 lowercase hex digits.
std::string identity_text(uint64_t identity);
