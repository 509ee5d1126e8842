#include "archive_walk.h"

#include "payload/archive_name.h"
#include "payload/stream_reader.h"

static unsigned char piece[content_piece_size];

bool walk_archive(const payload_file& payload, const walk_visitor* visitor, walk_totals* totals) {
    stream_reader reader;
    // Like open_payload: everything behind the magic, trailer included.
    if (!stream_reader_open(&reader, payload.bytes + 3, payload.size - 3)) return false;
    unit16 name[entry_name_capacity];
    bool ok = true;
    totals->entries = 0;
    totals->content_bytes = 0;
    while (ok) {
        archive_name_result r = archive_read_name(&reader, name);
        if (r == archive_name_end) break;
        unsigned char size_bytes[8];
        ok = r == archive_name_entry && stream_reader_read(&reader, size_bytes, 8) == stream_read_ok;
        if (!ok) break;
        unsigned long long size = 0;
        for (int i = 7; i >= 0; --i) size = (size << 8) | size_bytes[i];
        if (visitor != nullptr) ok = visitor->entry(visitor->context, name, size);
        while (ok && size != 0) {
            size_t n = size < content_piece_size ? static_cast<size_t>(size) : size_t(content_piece_size);
            ok = stream_reader_read(&reader, piece, n) == stream_read_ok;
            if (ok && visitor != nullptr) ok = visitor->piece(visitor->context, piece, n);
            size -= n;
            totals->content_bytes += n;
        }
        ++totals->entries;
    }
    stream_reader_close(&reader);
    return ok;
}
