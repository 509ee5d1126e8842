// The optional header's checksum, as Windows' CheckSumMappedFile computes
// it: the 16-bit words of the file added with end-around carry, the
// checksum field itself taken as zero, plus the file's length.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct pe_checksum {
    uint64_t sum = 0;     // words added so far, carries not yet folded in
    uint64_t length = 0;  // bytes added so far
};

// Adds the next n bytes of the file, in file order. A piece may have an
// odd length; its last byte then pairs with the next piece's first.
void checksum_add(pe_checksum* checksum, const unsigned char* bytes, size_t n);

// The value for the header; the caller has added the field as four zero
// bytes, at its place.
uint32_t checksum_value(const pe_checksum& checksum);
