#include "tools/pe-inspect/icon_resources.h"

#include <string.h>

namespace {

uint32_t big_endian_u32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

}  // namespace

std::string describe_icon_image(byte_view data) {
    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size >= 24 && memcmp(data.data, png_signature, 8) == 0 && memcmp(data.data + 12, "IHDR", 4) == 0) {
        return "png " + std::to_string(big_endian_u32(data.data + 16)) + "x" +
               std::to_string(big_endian_u32(data.data + 20));
    }
    uint32_t header_size, width, height;
    uint16_t bit_count;
    if (read_u32(data, 0, &header_size) && header_size >= 40 && read_u32(data, 4, &width) &&
        read_u32(data, 8, &height) && read_u16(data, 14, &bit_count)) {
        return "dib " + std::to_string((int32_t)width) + "x" + std::to_string((int32_t)height / 2) + " " +
               std::to_string(bit_count) + "-bit";
    }
    return "unknown";
}

bool parse_icon_group(byte_view data, std::vector<icon_group_entry>* entries, std::string* error) {
    uint16_t reserved, type, count;
    if (!read_u16(data, 0, &reserved) || !read_u16(data, 2, &type) || !read_u16(data, 4, &count) ||
        reserved != 0 || type != 1) {
        *error = "icon group has no icon directory header";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t at = 6 + 14 * (uint64_t)i;
        uint8_t width, height;
        icon_group_entry e;
        if (!read_u8(data, at, &width) || !read_u8(data, at + 1, &height) || !read_u16(data, at + 6, &e.bit_count) ||
            !read_u32(data, at + 8, &e.bytes) || !read_u16(data, at + 12, &e.icon_id)) {
            *error = "icon group entries run past its data";
            return false;
        }
        e.width = width == 0 ? 256 : width;
        e.height = height == 0 ? 256 : height;
        entries->push_back(e);
    }
    return true;
}
