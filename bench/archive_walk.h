// The launcher's walk (payload/archive_format.h) over a whole payload held
// in memory: 2-byte name units, an 8-byte size, contents in pieces of
// archive_piece_size, as the launcher reads them.
#pragma once
#include "base/text16.h"
#include "payload/archive_format.h"
#include "payload_file.h"

struct walk_totals {
    unsigned long long entries;
    unsigned long long content_bytes;
};

// Called per entry with its name (zero-terminated) and size, then once per
// piece of its contents; returns false to stop the walk.
struct walk_visitor {
    bool (*entry)(void* context, const unit16* name, unsigned long long size);
    bool (*piece)(void* context, const unsigned char* bytes, size_t n);
    void* context;
};

// Decodes the payload through a fresh stream reader; visitor may be null
// (contents discarded). False on any reader failure or a visitor's stop.
bool walk_archive(const payload_file& payload, const walk_visitor* visitor, walk_totals* totals);
