/*
 * Parses an RT_GROUP_ICON directory: a six-byte header (reserved 0, type 1, count) followed by
 * count 14-byte entries, each appended to *entries.
 */
#include "tools/pe/icon_group.h"

bool parse_icon_group(byte_view data, std::vector<icon_group_entry>* entries, std::string* error) {
    uint16_t reserved, type, count;
    if (!read_u16(data, 0, &reserved) || !read_u16(data, 2, &type) || !read_u16(data, 4, &count) ||
        reserved != 0 || type != 1) {
        *error = "icon group has no icon directory header";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Entry i starts at 6 + 14i, so entry 2 starts at 34. The count is 16-bit, so this cannot
        // wrap.
        uint64_t at = 6 + 14 * (uint64_t)i;
        uint8_t width, height;
        icon_group_entry e;
        if (!read_u8(data, at, &width) || !read_u8(data, at + 1, &height) || !read_u16(data, at + 6, &e.bit_count) ||
            !read_u32(data, at + 8, &e.bytes) || !read_u16(data, at + 12, &e.icon_id)) {
            *error = "icon group entries run past its data";
            return false;
        }
        // A stored 0 means 256 pixels.
        e.width = width == 0 ? 256 : width;
        e.height = height == 0 ? 256 : height;
        entries->push_back(e);
    }
    return true;
}
