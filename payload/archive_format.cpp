/*
 * Reads and writes the payload's container and archive layout. Little-endian u64 helpers underlie
 * both the trailer and the entry sizes; the payload checks test magic, frame header and trailer
 * against a whole payload in memory, and the put functions write the same layout. archive_walk
 * drives reading: for each entry it calls archive_read_name, then read_size, then walk_contents,
 * handing each result to the visitor's callbacks in that order until the end marker, a failed read
 * or a callback's false.
 */
#include "payload/archive_format.h"

#include <string.h>

const unsigned char payload_magic[payload_magic_size] = {0x51, 0x56, 0x5A};
const unsigned char payload_frame_header[payload_frame_header_size] = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x88};
const unsigned char archive_end_marker[archive_end_marker_size] = {0, 0};

void put_u64(uint64_t value, unsigned char* out) {
    // Lowest byte first: 0x0102 gives 02 01 followed by six zero bytes.
    for (int i = 0; i < u64_size; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t get_u64(const unsigned char* bytes) {
    uint64_t value = 0;
    // Walks from the last byte down, so the first byte ends up lowest, undoing put_u64.
    for (int i = u64_size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

bool payload_has_magic(const unsigned char* payload, uint64_t size) {
    return size >= payload_magic_size && memcmp(payload, payload_magic, payload_magic_size) == 0;
}

bool payload_has_frame_header(const unsigned char* payload, uint64_t size) {
    return size >= payload_magic_size + payload_frame_header_size &&
           memcmp(payload + payload_magic_size, payload_frame_header, payload_frame_header_size) == 0;
}

bool payload_has_trailer(const unsigned char* payload, uint64_t size) {
    // Needs at least twelve bytes, so that the trailer and the magic never overlap.
    if (size < payload_magic_size + payload_trailer_size) return false;
    return payload_trailer_fits(payload + size - payload_trailer_size, size);
}

bool payload_trailer_fits(const unsigned char* trailer, uint64_t size) {
    // Worked numbers: magic 3 and frame 100 bytes make a 112-byte payload whose count, 104, is 112
    // less the 8 count bytes.
    return trailer[0] == 0 && get_u64(trailer + 1) == size - u64_size;
}

uint64_t payload_frame_size(uint64_t size) {
    // Needs a size of at least 12, as payload_has_trailer checks.
    return size - payload_magic_size - payload_trailer_size;
}

void put_payload_trailer(uint64_t bytes_before, unsigned char* out) {
    out[0] = 0;
    // The count also covers the zero byte, hence the added 1, which matches payload_trailer_fits.
    put_u64(bytes_before + 1, out + 1);
}

size_t archive_name_size(size_t length) {
    // Two bytes per unit plus the zero unit: a 3-unit name takes 8 bytes, and its entry header
    // takes 16.
    return 2 * (length + 1);
}

size_t archive_entry_header_size(size_t length) {
    return archive_name_size(length) + u64_size;
}

void put_archive_name(const unit16* name, size_t length, unsigned char* out) {
    for (size_t i = 0; i < length; ++i) {
        // Low byte first, the UTF-16LE order that archive_read_name reads back.
        out[2 * i] = static_cast<unsigned char>(name[i] & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>((name[i] >> 8) & 0xFF);
    }
    out[2 * length] = 0;
    out[2 * length + 1] = 0;
}

void put_archive_entry_header(const unit16* name, size_t length, uint64_t size, unsigned char* out) {
    put_archive_name(name, length, out);
    put_u64(size, out + archive_name_size(length));
}

archive_name_result archive_read_name(stream_reader* reader, unit16* name) {
    for (size_t i = 0; i < entry_name_capacity; ++i) {
        unsigned char bytes[2];
        // A short or failed read, even partway through a name, counts as a bad name, not as the
        // end.
        if (stream_reader_read(reader, bytes, 2) != stream_read_ok) return archive_name_bad;
        name[i] = static_cast<unit16>(bytes[0] | (bytes[1] << 8));
        if (name[i] != 0) continue;
        if (i == 0) return archive_name_end;
        return entry_name_is_valid(name, i) ? archive_name_entry : archive_name_bad;
    }
    // After 1024 units with no zero, the buffer is still terminated, so the caller can read it as
    // text.
    name[entry_name_capacity - 1] = 0;
    return archive_name_bad;
}

static bool read_size(stream_reader* reader, uint64_t* size) {
    unsigned char bytes[u64_size];
    if (stream_reader_read(reader, bytes, sizeof bytes) != stream_read_ok) return false;
    *size = get_u64(bytes);
    return true;
}

// The contents of one entry, piece by piece. False when the walk ends
// inside them, with *ended saying why.
static bool walk_contents(stream_reader* reader, const archive_visitor* visitor, uint64_t size, unsigned char* piece,
                          size_t piece_capacity, archive_walk_result* ended) {
    while (size != 0) {
        // Example: 70000 bytes with a capacity of 32768 go out as 32768, 32768 and 4464.
        size_t n = size < piece_capacity ? static_cast<size_t>(size) : piece_capacity;
        // A visitor's buffer is claimed afresh for each piece; an empty entry claims none.
        if (visitor->piece_buffer != nullptr) piece = visitor->piece_buffer(visitor->context);
        // Also reached when the caller passed no buffer and the visitor gives none.
        if (piece == nullptr) {
            *ended = archive_walk_stopped;
            return false;
        }
        if (stream_reader_read(reader, piece, n) != stream_read_ok) {
            *ended = archive_walk_cut_contents;
            return false;
        }
        if (visitor->contents != nullptr && !visitor->contents(visitor->context, piece, n)) {
            *ended = archive_walk_stopped;
            return false;
        }
        size -= n;
    }
    return true;
}

// One entry, from its name to the end of its contents. False when the walk
// ends inside it, with *ended saying why.
static bool walk_entry(stream_reader* reader, const archive_visitor* visitor, const unit16* name,
                       unsigned char* piece, size_t piece_capacity, archive_walk_result* ended) {
    *ended = archive_walk_stopped;
    // ended is preset to stopped, so a callback that returns false here or below reports a stop; a
    // failed read overwrites it.
    if (visitor->entry_name != nullptr && !visitor->entry_name(visitor->context, name)) return false;
    uint64_t size = 0;
    if (!read_size(reader, &size)) {
        *ended = archive_walk_no_size;
        return false;
    }
    if (visitor->entry_size != nullptr && !visitor->entry_size(visitor->context, size)) return false;
    if (!walk_contents(reader, visitor, size, piece, piece_capacity, ended)) return false;
    // entry_end runs only after every piece has been read and accepted.
    return visitor->entry_end == nullptr || visitor->entry_end(visitor->context);
}

archive_walk_outcome archive_walk(stream_reader* reader, const archive_visitor* visitor, unsigned char* piece,
                                  size_t piece_capacity) {
    unit16 name[entry_name_capacity];
    // entry counts the entries already completed, so an outcome's index is the entry being walked
    // when the walk ended.
    for (uint64_t entry = 0;; ++entry) {
        switch (archive_read_name(reader, name)) {
            case archive_name_end: return {archive_walk_end, entry};
            case archive_name_bad: return {archive_walk_bad_name, entry};
            case archive_name_entry: break;
        }
        archive_walk_result ended;
        if (!walk_entry(reader, visitor, name, piece, piece_capacity, &ended)) return {ended, entry};
    }
}
