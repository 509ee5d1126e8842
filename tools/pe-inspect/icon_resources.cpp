/*
 * Labels an icon image from its own header bytes. A PNG is recognised by its signature and its
 * IHDR chunk, whose width and height are big-endian. Anything else is tried as a bitmap whose
 * header is at least 40 bytes, read little-endian.
 */
#include "tools/pe-inspect/icon_resources.h"

#include <string.h>

namespace {

uint32_t big_endian_u32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

}  // namespace

std::string describe_icon_image(byte_view data) {
    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach the end of the IHDR height, which sits at offsets 20 to 23 after the width at
    // 16 to 19.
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
