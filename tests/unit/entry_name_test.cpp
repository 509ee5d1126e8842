#include <gtest/gtest.h>

#include "payload/entry_name.h"
#include "test_text.h"

TEST(entry_name, accepts_relative_names_and_refuses_unsafe_ones) {
    struct row {
        text16 name;
        bool valid;
    } rows[] = {
        {t16("app.dll"), true},
        {t16("lib\\tzdata\\zoneinfo\\Europe\\Berlin"), true},
        {t16("a.b.c"), true},
        {t16("console\\x"), true},
        {t16("con.d"), false},
        {text16({0x00e9, 't', 0x00e9}), true},
        {t16(""), false},
        {t16("\\abs"), false},
        {t16("dir\\"), false},
        {t16("a\\\\b"), false},
        {t16(".\\a"), false},
        {t16("a\\..\\b"), false},
        {t16(".."), false},
        {t16("C:\\x"), false},
        {t16("C:x"), false},
        {t16("a/b"), false},
        {t16("a*b"), false},
        {t16("a?b"), false},
        {t16("a|b"), false},
        {t16("a\"b"), false},
        {t16("a<b"), false},
        {text16({'a', 0x01, 'b'}), false},
        {t16("trailing."), false},
        {t16("trailing "), false},
        {t16("NUL"), false},
        {t16("dir\\com1.txt"), false},
        {t16("lpt9"), false},
        {text16(1023, 'a'), true},
        {text16(1024, 'a'), false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.valid, entry_name_is_valid(r.name.c_str(), r.name.size())) << narrow(r.name);
    }
}
