// Bounds-checked little-endian reads over a borrowed byte range. Every read
// of the PE reader goes through these, so a malformed file can only make a
// read fail, never reach outside the buffer. Offsets are 64-bit so that
// offset + size cannot wrap for any 32-bit field of the file.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct byte_view {
    const uint8_t* data;
    size_t size;
};

// True when [offset, offset + size) lies inside view.
bool view_has(byte_view view, uint64_t offset, uint64_t size);

// Each read returns false (leaving *out alone) when the value does not fit.
bool read_u8(byte_view view, uint64_t offset, uint8_t* out);
bool read_u16(byte_view view, uint64_t offset, uint16_t* out);
bool read_u32(byte_view view, uint64_t offset, uint32_t* out);
bool read_u64(byte_view view, uint64_t offset, uint64_t* out);

// The size bytes at offset, or false when they do not all fit.
bool sub_view(byte_view view, uint64_t offset, uint64_t size, byte_view* out);
