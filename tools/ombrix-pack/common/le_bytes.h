// Little-endian numbers appended to, or written into, byte strings: the
// packer builds resource data and image headers with these.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

inline void put_le(std::string* out, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) (*out)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void append_le(std::string* out, uint64_t value, int bytes) {
    out->resize(out->size() + bytes);
    put_le(out, out->size() - bytes, value, bytes);
}

// Zero bytes up to the next multiple of alignment.
inline void pad_to(std::string* out, size_t alignment) {
    out->resize((out->size() + alignment - 1) / alignment * alignment, '\0');
}

inline uint64_t align_up(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }
