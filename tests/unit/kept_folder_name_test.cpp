/*
 * Tests the name predicates and the sibling name composer of paths/kept_folder_name.h on UTF-16
 * names built with t16.
 */
#include <gtest/gtest.h>

#include "paths/kept_folder_name.h"
#include "test_text.h"

namespace {

// By the rows, an identity is exactly 16 lowercase hex digits, and a kept folder name is an
// identity alone or with a .new- or .old- suffix; uppercase hex, 15 or 17 characters, a non-hex
// letter, a bare trailing dot and a version-like name fail.
TEST(kept_folder_name, tells_the_launchers_shapes_from_other_names) {
    struct row {
        const char* name;
        bool identity;
        bool kept_folder;
    } const rows[] = {
        {"0123456789abcdef", true, true},
        {"0123456789abcdef.new-AbC_-x09", false, true},
        {"0123456789abcdef.old-x", false, true},
        {"0123456789abcdef.", false, false},
        {"0123456789abcdefx", false, false},
        {"0123456789ABCDEF", false, false},
        {"0123456789abcde", false, false},
        {"0123456789abcdeg", false, false},
        {"", false, false},
        {"1.0.0.0", false, false},
    };
    for (const row& r : rows) {
        text16 name = t16(r.name);
        EXPECT_EQ(r.identity, is_identity_name(name.c_str())) << r.name;
        EXPECT_EQ(r.kept_folder, is_kept_folder_name(name.c_str())) << r.name;
    }
}

// Any ASCII case matches, but only at the full length: one character more or less fails, and so
// does the empty text.
TEST(kept_folder_name, stamp_name_matches_without_regard_to_ascii_case) {
    EXPECT_TRUE(is_kept_stamp_name(kept_stamp_name));
    EXPECT_TRUE(is_kept_stamp_name(t16("OMBRIX-ONEFILE.MARK").c_str()));
    EXPECT_FALSE(is_kept_stamp_name(t16("ombrix-onefile.mark2").c_str()));
    EXPECT_FALSE(is_kept_stamp_name(t16("ombrix-onefile.mar").c_str()));
    EXPECT_FALSE(is_kept_stamp_name(t16("").c_str()));
}

// Composing from an already tagged name keeps only its identity, so the second call replaces
// .new-u1 with .old-u2 instead of appending to it.
TEST(kept_folder_name, sibling_keeps_the_identity_and_adds_tag_and_unique_part) {
    unit16 out[64];
    compose_sibling_name(out, 64, t16("0123456789abcdef").c_str(), filling_tag, t16("u1").c_str());
    EXPECT_EQ("0123456789abcdef.new-u1", narrow(out));
    compose_sibling_name(out, 64, t16("0123456789abcdef.new-u1").c_str(), leaving_tag, t16("u2").c_str());
    EXPECT_EQ("0123456789abcdef.old-u2", narrow(out));
    EXPECT_TRUE(is_kept_folder_name(out));
}

}  // namespace
