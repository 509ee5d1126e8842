/*
 * Checks two helpers for showing system errors: trimming removes only line breaks at the very end
 * of a message, and a 32-bit error code is shown as a signed number.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "base/system_error_text.h"

TEST(system_error_text, only_trailing_line_breaks_go) {
    struct row {
        const char* text;
        const char* trimmed;
    } rows[] = {
        {"Access is denied.\r\n", "Access is denied."},
        {"Two\r\nlines\r\n\r\n", "Two\r\nlines"},
        {"\r\n\r\n", ""},
        {"\n", ""},
        {"No break", "No break"},
        {"", ""},
    };
    for (const row& r : rows) {
        char buffer[64] = {};
        strcpy(buffer, r.text);
        trim_trailing_line_breaks(buffer, strlen(buffer));
        EXPECT_STREQ(r.trimmed, buffer) << "from \"" << r.text << "\"";
    }
}

TEST(system_error_text, codes_print_as_signed_32_bit) {
    EXPECT_EQ(5, error_code_as_signed(5));
    // 0x80070005 is 2147942405; taking away 2^32 gives -2147024891, so any code with the top bit
    // set comes out negative.
    EXPECT_EQ(-2147024891L, error_code_as_signed(0x80070005ul));
    EXPECT_EQ(-1073741819L, error_code_as_signed(0xC0000005ul));
}
