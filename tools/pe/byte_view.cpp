/*
 * Bounds checks and little-endian reads for byte_view. Each read asks view_has before touching a
 * byte and then assembles the value, and sub_view narrows a view with the same check.
 */
#include "tools/pe/byte_view.h"

bool view_has(byte_view view, uint64_t offset, uint64_t size) {
    // Testing offset first keeps view.size - offset from wrapping: with view.size 10, offset 8 and
    // size 4, the test is 4 <= 2, which is false.
    return offset <= view.size && size <= view.size - offset;
}

static bool read_le(byte_view view, uint64_t offset, int bytes, uint64_t* out) {
    if (!view_has(view, offset, (uint64_t)bytes)) return false;
    uint64_t value = 0;
    // Walks from the last byte down so the first byte ends up lowest: bytes 34 12 give 0x1234.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | view.data[offset + i];
    *out = value;
    return true;
}

bool read_u8(byte_view view, uint64_t offset, uint8_t* out) {
    uint64_t v;
    if (!read_le(view, offset, 1, &v)) return false;
    *out = (uint8_t)v;
    return true;
}

bool read_u16(byte_view view, uint64_t offset, uint16_t* out) {
    uint64_t v;
    if (!read_le(view, offset, 2, &v)) return false;
    *out = (uint16_t)v;
    return true;
}

bool read_u32(byte_view view, uint64_t offset, uint32_t* out) {
    uint64_t v;
    if (!read_le(view, offset, 4, &v)) return false;
    *out = (uint32_t)v;
    return true;
}

bool read_u64(byte_view view, uint64_t offset, uint64_t* out) {
    return read_le(view, offset, 8, out);
}

bool sub_view(byte_view view, uint64_t offset, uint64_t size, byte_view* out) {
    if (!view_has(view, offset, size)) return false;
    out->data = view.data + offset;
    out->size = (size_t)size;
    return true;
}
