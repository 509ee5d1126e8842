// The payload's format, written down once for the launcher, the packer, the
// tests, the benchmarks and the fuzz targets:
//
//   payload = magic "QVZ" | one Zstandard frame | trailer
//   trailer = a zero byte | u64 count of the bytes before the count
//   frame   = header 28 B5 2F FD 00 88 (window 2^27, no content size, no
//             checksum, no dictionary) | blocks decoding to the archive
//   archive = entry ... | end marker (one zero unit)
//   entry   = UTF-16LE name | zero unit | u64 size | size bytes of contents
//
// Every u64 is little-endian. Pure code: no Windows call, no allocation.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/text16.h"
#include "payload/entry_name.h"
#include "payload/stream_reader.h"

enum {
    payload_magic_size = 3,
    payload_frame_header_size = 6,
    payload_trailer_size = 9,
    // The frame's window; the decoder accepts no larger one.
    payload_window_log = 27,
    u64_size = 8,
    archive_end_marker_size = 2,
    // The launcher's piece: contents travel from the decoder to a file in
    // pieces of this size.
    archive_piece_size = 32768,
};

extern const unsigned char payload_magic[payload_magic_size];
extern const unsigned char payload_frame_header[payload_frame_header_size];
extern const unsigned char archive_end_marker[archive_end_marker_size];

// --- numbers ---------------------------------------------------------------

void put_u64(uint64_t value, unsigned char* out);
uint64_t get_u64(const unsigned char* bytes);

// --- the container around the frame -----------------------------------------

// True when the size bytes at payload begin with the magic.
bool payload_has_magic(const unsigned char* payload, uint64_t size);

// True when the frame behind the magic begins with payload_frame_header.
bool payload_has_frame_header(const unsigned char* payload, uint64_t size);

// True when the last payload_trailer_size bytes are the zero byte and the
// count of the bytes before the count, and magic and trailer both fit.
bool payload_has_trailer(const unsigned char* payload, uint64_t size);

// True when trailer, the last payload_trailer_size bytes of a payload of
// size bytes, is the zero byte and the count of the bytes before the count.
bool payload_trailer_fits(const unsigned char* trailer, uint64_t size);

// The frame's size in a payload of size bytes that has magic and trailer.
uint64_t payload_frame_size(uint64_t size);

// Writes the trailer behind a payload whose magic and frame take
// bytes_before bytes.
void put_payload_trailer(uint64_t bytes_before, unsigned char* out);

// --- entries -----------------------------------------------------------------

// Bytes that a name of length units takes in the archive, its zero unit
// included.
size_t archive_name_size(size_t length);

// Bytes of an entry's name and size together: what comes before contents.
size_t archive_entry_header_size(size_t length);

// Writes the name (length units, no zero among them) and its zero unit:
// archive_name_size(length) bytes. Any length is written; whether a reader
// accepts it is archive_read_name's matter.
void put_archive_name(const unit16* name, size_t length, unsigned char* out);

// Writes name, zero unit and size: archive_entry_header_size(length) bytes.
void put_archive_entry_header(const unit16* name, size_t length, uint64_t size, unsigned char* out);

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

// --- the walk ------------------------------------------------------------------

// What a walk hands out, in archive order. Each callback may be null; one
// that returns false stops the walk at once.
struct archive_visitor {
    // An entry's name, valid by entry_name_is_valid, before its size is read.
    bool (*entry_name)(void* context, const unit16* name);
    // The entry's size, before its contents are read.
    bool (*entry_size)(void* context, uint64_t size);
    // The contents in order, in pieces of the walk's piece capacity (the
    // last one shorter); none for an empty entry.
    bool (*contents)(void* context, const unsigned char* bytes, size_t n);
    // After the entry's last piece.
    bool (*entry_end)(void* context);
    // Where the next piece of contents is to be read (piece capacity
    // bytes), for a visitor that keeps pieces past its contents call; null
    // to have every piece read into the walk's own buffer. A null return
    // stops the walk.
    unsigned char* (*piece_buffer)(void* context);
    void* context;
};

enum archive_walk_result {
    archive_walk_end,            // the end marker was read
    archive_walk_stopped,        // a callback returned false
    archive_walk_bad_name,       // as archive_name_bad
    archive_walk_no_size,        // the data fails or ends within a size
    archive_walk_cut_contents,   // the data fails or ends within contents
};

struct archive_walk_outcome {
    archive_walk_result result;
    // 0-based index of the entry the walk ended in; at the end marker, the
    // number of entries.
    uint64_t entry;
};

// Needs reader positioned at an entry (normally the archive's start) and a
// piece buffer of piece_capacity > 0 bytes (null when the visitor gives the
// buffers, which must then hold as many). Reads name, size and contents
// of each entry in turn, handing them to visitor, until the end marker, a
// failure or a stop; the reader is left just behind what was read.
archive_walk_outcome archive_walk(stream_reader* reader, const archive_visitor* visitor, unsigned char* piece,
                                  size_t piece_capacity);
