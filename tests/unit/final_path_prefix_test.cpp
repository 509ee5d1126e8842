/*
 * Checks the prefix helpers of paths/final_path_prefix.h against tables of inputs and expected
 * results, with each path built as UTF-16 by t16. strip_final_path_prefix works in place,
 * make_long_path_form writes into a sized buffer and dies when the result does not fit, and
 * long_form_for_call returns either its argument or a pointer into caller-supplied room.
 */
#include <gtest/gtest.h>

#include "paths/final_path_prefix.h"
#include "test_text.h"

TEST(final_path_prefix, drive_and_unc_forms_lose_their_prefix_others_keep_it) {
    struct row {
        const char* reported;
        const char* expected;
    } rows[] = {
        {"\\\\?\\C:\\Apps\\Tool.exe", "C:\\Apps\\Tool.exe"},
        {"\\\\?\\UNC\\srv\\share\\Tool.exe", "\\\\srv\\share\\Tool.exe"},
        {"\\\\?\\Volume{0b1f2a3c-0000-0000-0000-100000000000}\\Tool.exe",
         "\\\\?\\Volume{0b1f2a3c-0000-0000-0000-100000000000}\\Tool.exe"},
        {"\\\\?\\C", "\\\\?\\C"},
        {"C:\\plain.exe", "C:\\plain.exe"},
        {"\\\\?\\unc\\srv\\x", "\\\\?\\unc\\srv\\x"},
    };
    for (const row& r : rows) {
        text16 path = t16(r.reported);
        // Stripping shortens the text in place without changing the string's size, so the result
        // is read back only up to its new terminator through c_str.
        strip_final_path_prefix(&path[0]);
        EXPECT_EQ(t16(r.expected), text16(path.c_str())) << r.reported;
    }
}

TEST(final_path_prefix, long_form_of_each_absolute_form) {
    struct row {
        const char* path;
        const char* expected;
    } rows[] = {
        {"C:\\Temp\\onefile_1", "\\\\?\\C:\\Temp\\onefile_1"},
        {"\\\\srv\\share\\onefile_1", "\\\\?\\UNC\\srv\\share\\onefile_1"},
        {"\\\\?\\C:\\Temp\\onefile_1", "\\\\?\\C:\\Temp\\onefile_1"},
        {"\\\\?\\UNC\\srv\\share\\onefile_1", "\\\\?\\UNC\\srv\\share\\onefile_1"},
        {"\\\\.\\C:\\Temp\\onefile_1", "\\\\?\\C:\\Temp\\onefile_1"},
        {"\\\\.\\UNC\\srv\\share\\onefile_1", "\\\\?\\UNC\\srv\\share\\onefile_1"},
        {"\\\\?\\Volume{0b1f2a3c-0000-0000-0000-100000000000}\\onefile_1",
         "\\\\?\\Volume{0b1f2a3c-0000-0000-0000-100000000000}\\onefile_1"},
    };
    for (const row& r : rows) {
        unit16 out[64];
        make_long_path_form(out, t16(r.path).c_str(), 64);
        EXPECT_EQ(t16(r.expected), text16(out)) << r.path;
    }
}

TEST(final_path_prefix_death, long_form_that_does_not_fit_aborts) {
    unit16 out[16];
    EXPECT_DEATH(make_long_path_form(out, t16("C:\\012345678").c_str(), 16), "");
    make_long_path_form(out, t16("C:\\01234567").c_str(), 16);
    EXPECT_EQ(t16("\\\\?\\C:\\01234567"), text16(out));
}

// What a file-system call is given: full paths in the long form, paths
// already in it as they are (however long), and paths the long form would
// change the meaning of (relative, rooted, with "/", "." or "..") as they are.
TEST(final_path_prefix, each_path_reaches_a_call_in_the_long_form_when_it_has_one) {
    struct row {
        const char* path;
        const char* expected;
    } rows[] = {
        {"C:\\Temp\\onefile_1\\a.dll", "\\\\?\\C:\\Temp\\onefile_1\\a.dll"},
        {"c:\\x", "\\\\?\\c:\\x"},
        {"\\\\srv\\share\\onefile_1", "\\\\?\\UNC\\srv\\share\\onefile_1"},
        {"\\\\.\\C:\\Temp\\onefile_1", "\\\\?\\C:\\Temp\\onefile_1"},
        {"\\\\?\\C:\\Temp\\onefile_1", "\\\\?\\C:\\Temp\\onefile_1"},
        {"C:\\Temp\\.hidden\\..x", "\\\\?\\C:\\Temp\\.hidden\\..x"},
        {"relative\\a.dll", "relative\\a.dll"},
        {"\\rooted\\a.dll", "\\rooted\\a.dll"},
        {"C:drive-relative", "C:drive-relative"},
        {"C:\\Temp/onefile_1", "C:\\Temp/onefile_1"},
        {"C:\\Temp\\.\\onefile_1", "C:\\Temp\\.\\onefile_1"},
        {"C:\\Temp\\..\\onefile_1", "C:\\Temp\\..\\onefile_1"},
        {"C:\\Temp\\..", "C:\\Temp\\.."},
        {"", ""},
    };
    // Whenever the returned text equals the input, the test also requires the very same pointer,
    // so room is only written when a prefix is added.
    for (const row& r : rows) {
        unit16 room[long_form_capacity];
        text16 path = t16(r.path);
        const unit16* given = long_form_for_call(path.c_str(), room);
        EXPECT_EQ(t16(r.expected), text16(given)) << r.path;
        if (text16(given) == path) {
            EXPECT_EQ(path.c_str(), given) << r.path << ": copied instead of passed on";
        }
    }
    // A path of path_capacity units fits the room in either long form.
    text16 longest = t16("\\\\s\\") + text16(path_capacity - 5, unit16('x'));
    unit16 room[long_form_capacity];
    EXPECT_EQ(t16("\\\\?\\UNC\\s\\") + text16(path_capacity - 5, unit16('x')),
              text16(long_form_for_call(longest.c_str(), room)));
    // One already in the long form is passed on however long it is.
    text16 walked = t16("\\\\?\\C:\\") + text16(3 * path_capacity, unit16('d'));
    // At 3 * path_capacity units this path is far longer than room, so it can only pass as the
    // same pointer.
    EXPECT_EQ(walked.c_str(), long_form_for_call(walked.c_str(), room));
}
