/*
 * Pins paths/random_text.h: fixed seeds must keep giving the same texts, and random_seed must XOR
 * the 32-bit halves of its inputs, returning 1 instead of 0, as the 5 ^ 5 case shows.
 */
#include <gtest/gtest.h>

#include "paths/random_text.h"
#include "test_text.h"

TEST(random_text, known_seeds_give_known_texts) {
    struct row {
        uint32_t seed;
        const char* text;
    } rows[] = {
        {1, "IQHFT9HQGrI"},
        {0x12345678, "paPEmIhNHSk"},
    };
    for (const row& r : rows) {
        unit16 out[random_text_length + 1];
        random_text_from_seed(r.seed, out);
        EXPECT_EQ(t16(r.text), text16(out)) << "seed " << r.seed;
    }
}

TEST(random_text, seed_mixes_counter_address_and_process_and_never_is_zero) {
    EXPECT_EQ(1u, random_seed(0, 0, 0));
    // Everything cancels out: still 1, which gives the seed-1 text.
    EXPECT_EQ(1u, random_seed(0x0000000500000005ull, 0, 0));
    EXPECT_EQ(0x12345678u ^ 0x42u ^ 0x1000u ^ 0x7ffeu,
              random_seed(0x0000000012345678ull, 0x42, 0x00007ffe00001000ull));
}
