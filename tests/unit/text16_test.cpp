/*
 * Checks the bounded copy and append of UTF-16 text: a text of capacity minus one units fits with
 * its terminator, an append goes on after the text already there, and any overflow ends the
 * process.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include "base/text16.h"
#include "test_text.h"

TEST(bounded_copy, text_of_capacity_minus_one_fits_and_is_terminated) {
    unit16 buffer[4] = {'x', 'x', 'x', 'x'};
    copy_bounded(buffer, t16("abc").c_str(), 4);
    EXPECT_EQ(t16("abc"), text16(buffer));
    append_bounded(buffer, t16("").c_str(), 4);
    EXPECT_EQ(t16("abc"), text16(buffer));
}

TEST(bounded_copy, append_goes_after_existing_text) {
    unit16 buffer[8] = {};
    copy_bounded(buffer, t16("ab").c_str(), 8);
    append_bounded(buffer, t16("cde").c_str(), 8);
    EXPECT_EQ(t16("abcde"), text16(buffer));
}

TEST(bounded_copy_death, overflow_aborts_without_report) {
    unit16 buffer[4] = {};
    // abcd needs five units with its terminator, one more than the buffer of 4 holds.
    EXPECT_DEATH(copy_bounded(buffer, t16("abcd").c_str(), 4), "");
    copy_bounded(buffer, t16("ab").c_str(), 4);
    EXPECT_DEATH(append_bounded(buffer, t16("cd").c_str(), 4), "");
}
