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
        strip_final_path_prefix(&path[0]);
        EXPECT_EQ(t16(r.expected), text16(path.c_str())) << r.reported;
    }
}
