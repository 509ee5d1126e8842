/*
 * Checks entry_name_is_valid, which takes a name and its length in units and accepts only
 * relative, backslash-separated names. It refuses empty parts, "." and "..", drive prefixes,
 * forward slashes, wildcard and other reserved characters, control units, and parts that end in a
 * dot or blank. It also refuses Windows device names, including COM and LPT followed by 0 to 9 or
 * a superscript one, two or three, as well as names of 1024 units or more.
 */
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
        // Windows drops blanks and dots ending the part before the first
        // dot before it compares with the device names.
        {t16("CON .txt"), false},
        {t16("com1 .txt"), false},
        {t16("nul..txt"), false},
        {t16("dir\\aux  . .log"), false},
        {t16("lpt3 "), false},
        {t16("COM0"), false},
        {t16("lpt0.txt"), false},
        {text16({'C', 'O', 'M', 0x00b9}), false},
        {text16({'c', 'o', 'm', 0x00b2, '.', 'x'}), false},
        {text16({'L', 'P', 'T', 0x00b3}), false},
        {text16({'l', 'p', 't', 0x00b9, ' ', '.', 'x'}), false},
        {text16({'C', 'O', 'M', 0x00b4}), true},
        {text16({'C', 'O', 'M', 0x2074}), true},
        {t16("com10"), true},
        {t16("lpt"), true},
        {t16("conx.txt"), true},
        {t16("x.con"), true},
        {t16("co n.txt"), true},
        {t16("nul_.txt"), true},
        {text16(1023, 'a'), true},
        {text16(1024, 'a'), false},
    };
    // The length is passed apart from the text, so a name is judged on exactly r.name.size()
    // units.
    for (const row& r : rows) {
        EXPECT_EQ(r.valid, entry_name_is_valid(r.name.c_str(), r.name.size())) << narrow(r.name);
    }
}
