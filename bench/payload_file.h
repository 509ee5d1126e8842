// The benchmarks' view of a payload file (payload/archive_format.h), held in
// memory so that only decoding is ever timed.
#pragma once
#include <stddef.h>

struct payload_file {
    unsigned char* bytes;  // the whole file
    size_t size;
    const unsigned char* frame;  // the Zstandard frame alone
    size_t frame_size;
};

// Reads path whole and checks magic and trailer; prints "error: ..." to
// stderr and returns false when the file can't be read or isn't a payload.
bool load_payload_file(const char* path, payload_file* payload);
