#include <gtest/gtest.h>

#include "folders/kept_use_rule.h"

// Another payload's folder goes after a week without a start, not before;
// a warm start looks for such folders once a day.
TEST(kept_use_rule, a_folder_goes_after_a_week_unused_and_a_warm_start_looks_once_a_day) {
    const uint64_t day = file_time_per_day, now = 133500000000000000ull;
    struct row {
        uint64_t last_use;
        bool unused_long;
        bool removal_due;
    } const rows[] = {
        {now, false, false},
        {now - 1, false, false},
        {now - day + 1, false, false},
        {now - day, false, true},
        {now - 7 * day + 1, false, true},
        {now - 7 * day, true, true},
        {now - 400 * day, true, true},
        {0, true, true},                // never marked, or its time unknown
        {now + 3 * day, false, false},  // a clock set back: recent
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.unused_long, kept_folder_unused_long(r.last_use, now)) << static_cast<long long>(now - r.last_use);
        EXPECT_EQ(r.removal_due, kept_folder_removal_due(r.last_use, now)) << static_cast<long long>(now - r.last_use);
    }
}
