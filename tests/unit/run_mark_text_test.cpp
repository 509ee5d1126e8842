/*
 * Tests folders/run_mark_text.h: format_run_mark writes a signature line, then parent=<id>
 * created=<time>, each ended by CR LF, and returns the length. is_launcher_run_mark needs only the
 * whole signature line, while run_mark_names_parent needs the whole text, byte for byte, for the
 * given id and time.
 */
#include <gtest/gtest.h>

#include <string>

#include "folders/run_mark_text.h"
#include "test_text.h"

TEST(run_mark_text, the_mark_names_its_parent_and_starts_with_the_signature) {
    char text[run_mark_text_capacity];
    size_t n = format_run_mark(text, 4242, 133500000000000000ull);
    EXPECT_EQ("ombrix-onefile run\r\nparent=4242 created=133500000000000000\r\n", std::string(text, n));
    // The longest: every field at its widest.
    n = format_run_mark(text, 0xFFFFFFFFu, ~0ull);
    // 0xFFFFFFFF and ~0ull print as 10 and 20 decimal digits, the widest mark, which must still
    // leave room below run_mark_text_capacity.
    EXPECT_LT(n, static_cast<size_t>(run_mark_text_capacity));
    EXPECT_TRUE(is_launcher_run_mark(text, n));
    EXPECT_TRUE(run_mark_names_parent(text, n, 0xFFFFFFFFu, ~0ull));
}

// A different time or id, a missing last byte, or one extra byte each fails the parent check,
// though the signature check still passes on each of them.
TEST(run_mark_text, a_mark_is_recognised_and_matched_to_its_parent_exactly) {
    char text[run_mark_text_capacity];
    size_t n = format_run_mark(text, 4242, 1000);
    struct row {
        const char* what;
        std::string bytes;
        bool launchers;
        bool names_4242_at_1000;
    } rows[] = {
        {"the mark itself", std::string(text, n), true, true},
        {"another creation time (a reused id)", "ombrix-onefile run\r\nparent=4242 created=999\r\n", true, false},
        {"another parent", "ombrix-onefile run\r\nparent=4243 created=1000\r\n", true, false},
        {"cut short", std::string(text, n - 1), true, false},
        {"with more after it", std::string(text, n) + "x", true, false},
        {"only the signature", "ombrix-onefile run\r\n", true, false},
        {"half the signature", "ombrix-onefile r", false, false},
        {"another program's file", "lock\r\n", false, false},
        {"empty", "", false, false},
    };
    for (const row& c : rows) {
        EXPECT_EQ(c.launchers, is_launcher_run_mark(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(c.names_4242_at_1000, run_mark_names_parent(c.bytes.data(), c.bytes.size(), 4242, 1000)) << c.what;
    }
}

TEST(run_mark_text, mark_names_are_extraction_folder_names_with_the_suffix) {
    struct row {
        const char* name;
        bool is_mark;
    } rows[] = {
        {"onefile_4242_123456_IQHFT9HQGrI.mark", true},
        {"onefile_4242_123456_IQHFT9HQGrI", false},
        {"onefile_4242_123456_IQHFT9HQGrI.MARK", false},
        {"onefile_4242_123456_IQHFT9HQGrI.mark.mark", false},
        {"onefile_4242_123456_IQHFT9HQG.mark", false},
        {"other_4242_123456_IQHFT9HQGrI.mark", false},
        {".mark", false},
        {"", false},
    };
    // A name must be the expanded leaf plus a lowercase .mark: a random part two characters short,
    // another fixed prefix, an uppercase or doubled suffix, or a bare suffix all fail.
    const unit16* leaf = U16("onefile_{PID}_{TIME_US}_{RANDOM}");
    for (const row& c : rows) EXPECT_EQ(c.is_mark, is_run_mark_name(t16(c.name).c_str(), leaf, nullptr)) << c.name;
    // Longer than any component the system lists.
    EXPECT_FALSE(is_run_mark_name((t16("onefile_4242_123456_IQHFT9HQGrI") + text16(300, 'a') + t16(".mark")).c_str(),
                                  leaf, nullptr));
}
