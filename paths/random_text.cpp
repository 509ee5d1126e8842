/*
 * Makes the 11-character random part of a folder name from a 32-bit seed, and tells whether a unit
 * could appear in it. The 64-character alphabet lets each character carry six bits.
 */
#include "paths/random_text.h"

static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

uint32_t random_seed(uint64_t counter, uint32_t process_id, uint64_t counter_address) {
    uint32_t seed = static_cast<uint32_t>(counter) ^ static_cast<uint32_t>(counter >> 32) ^ process_id ^
                    static_cast<uint32_t>(counter_address) ^ static_cast<uint32_t>(counter_address >> 32);
    // xorshift32 from a zero state stays zero forever, so a zero seed is replaced.
    return seed == 0 ? 1 : seed;
}

void random_text_from_seed(uint32_t seed, unit16* out) {
    // The ninth byte stays zero so that the third group can read bytes[8]. Its three characters
    // take 18 bits: bytes 6 and 7 plus two zero bits.
    uint8_t bytes[9] = {};
    uint32_t x = seed;
    for (int i = 0; i < 8; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<uint8_t>(x);
    }
    // Three bytes give four characters; the last group of two gives three.
    int n = 0;
    for (int i = 0; i < 8; i += 3) {
        uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        int characters = i + 3 <= 8 ? 4 : 3;
        for (int k = 0; k < characters; ++k) out[n++] = static_cast<unit16>(alphabet[(group >> (18 - 6 * k)) & 63]);
    }
    out[n] = 0;
}

bool is_random_text_unit(unit16 c) {
    for (const char* p = alphabet; *p != 0; ++p) {
        if (c == static_cast<unit16>(*p)) return true;
    }
    return false;
}
