/*
 * Reads one entry name unit by unit up to a zero unit and tells an end marker, a valid entry name
 * and anything else apart; an empty name is the end marker.
 */
#include "payload/archive_name.h"

archive_name_result archive_read_name(stream_reader* reader, unit16* name) {
    for (size_t i = 0; i < entry_name_capacity; ++i) {
        unsigned char bytes[2];
        if (stream_reader_read(reader, bytes, 2) != stream_read_ok) return archive_name_bad;
        name[i] = static_cast<unit16>(bytes[0] | (bytes[1] << 8));
        if (name[i] != 0) continue;
        if (i == 0) return archive_name_end;
        return entry_name_is_valid(name, i) ? archive_name_entry : archive_name_bad;
    }
    name[entry_name_capacity - 1] = 0;
    return archive_name_bad;
}
