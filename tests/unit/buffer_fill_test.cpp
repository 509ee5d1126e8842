#include <gtest/gtest.h>

#include "base/buffer_fill.h"

// The two ways a Windows call says "it didn't fit": the size it needs
// (GetTempPathW and most others) or the whole capacity with the text cut
// off (GetModuleFileNameW).
TEST(buffer_fill, tells_filled_cut_off_and_failed_apart) {
    struct row {
        uint32_t returned;
        uint32_t capacity;
        buffer_fill expected;
    } rows[] = {
        {0, 260, buffer_failed},
        {1, 260, buffer_filled},
        {259, 260, buffer_filled},   // 259 units and the terminator: exactly full
        {260, 260, buffer_cut_off},  // GetModuleFileNameW's truncation
        {261, 260, buffer_cut_off},  // the size needed, terminator included
        {70000, 260, buffer_cut_off},
        {0, 1, buffer_failed},
        {1, 1, buffer_cut_off},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.expected, buffer_fill_of(r.returned, r.capacity)) << r.returned << " of " << r.capacity;
}
