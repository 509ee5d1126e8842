// Little-endian numbers written into a byte vector, for the tests that build
// or damage PE images byte by byte (the launcher's and the tools' readers).
#pragma once
#include <stdint.h>

#include <vector>

inline void put_le(std::vector<unsigned char>* bytes, uint64_t at, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) (*bytes)[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void put16(std::vector<unsigned char>* bytes, uint64_t at, uint32_t value) { put_le(bytes, at, value, 2); }

inline void put32(std::vector<unsigned char>* bytes, uint64_t at, uint32_t value) { put_le(bytes, at, value, 4); }
