/*
 * Validates an .ico file's directory without copying any image. It reads the header fields
 * little-endian, then checks each 16-byte entry's size and offset against the file's length,
 * stopping at the first failure with *why set.
 */
#include "ombrix-pack/icon_check.h"

#include <stdint.h>

static uint32_t little_endian(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    // Bytes are taken from last to first, so the first byte ends up least significant: bytes 01 02
    // at width 2 give 0x0201.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool check_ico(const std::string& bytes, std::string* why) {
    if (bytes.size() < 6 || little_endian(bytes, 0, 2) != 0 || little_endian(bytes, 2, 2) != 1) {
        *why = "it is not an .ico file (no icon directory header)";
        return false;
    }
    const uint32_t count = little_endian(bytes, 4, 2);
    if (count == 0) {
        *why = "its icon directory lists no image";
        return false;
    }
    if (bytes.size() < 6 + uint64_t(count) * 16) {
        *why = "its icon directory is cut short";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t(i) * 16;
        const uint64_t size = little_endian(bytes, entry + 8, 4);
        const uint64_t offset = little_endian(bytes, entry + 12, 4);
        // An image must start after the whole directory and end inside the file. Size and offset
        // come from 32-bit fields held in 64 bits, so their sum cannot overflow.
        if (size == 0 || offset < 6 + uint64_t(count) * 16 || offset + size > bytes.size()) {
            *why = "image " + std::to_string(i + 1) + " lies outside the file";
            return false;
        }
    }
    return true;
}
