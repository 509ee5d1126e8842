/*
 * Builds the PE checksum one piece at a time. length carries the byte parity across calls, and
 * checksum_value folds the carries and then adds the length.
 */
#include "tools/pe/pe_checksum.h"

void checksum_add(pe_checksum* checksum, const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i, ++checksum->length) {
        // A byte at an odd file offset is the high byte of its little-endian word.
        const unsigned shift = (checksum->length & 1) ? 8 : 0;
        checksum->sum += static_cast<uint64_t>(bytes[i]) << shift;
    }
}

uint32_t checksum_value(const pe_checksum& checksum) {
    uint64_t sum = checksum.sum;
    while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + checksum.length);
}
