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
